/*
 * Places the picture's parts on the canvas and turns values into pixels: deviations in cents into
 * x on the histogram, and seconds and A4 in Hz into x and y on the timeline, with the inverses.
 * The rectangles are fixed, and deviationX and TimelineScale read them again on every call.
 * timelineScale walks the stretches once to size the timeline's axes.
 */
#include "PictureGeometry.h"

#include <algorithm>
#include <cmath>

namespace selvane::picture {
namespace {

// timelineScale clamps the A4 axis so that its bottom ends between 424 and 428 Hz and its top
// between 444 and 449.2 Hz.
constexpr double kLowestShownHz = 424.0;  // the estimate's range
constexpr double kHighestShownHz = 449.2;
constexpr double kLeastLowHz = 428.0;     // 432 and 440 always in sight, with room
constexpr double kLeastHighHz = 444.0;
constexpr double kRoomHz = 1.0;           // above and below the outermost stretch

} // namespace

QRectF histogramPlot()
{
    // The histogram spans x 60 to 580 and y 70 to 290, and the numbers panel lies to its right.
    return {60, 70, 520, 220};
}

QRectF numbersArea()
{
    return {610, 60, 270, 270};
}

QRectF timelinePlot()
{
    return {60, 380, 820, 170};
}

double foldedCents(double cents)
{
    // Subtracts whole semitones until the value is in [-50, 50). For -60, floor(-10 / 100) is -1,
    // giving +40; +50 gives floor(1) = 1 and folds to -50.
    return cents - 100.0 * std::floor((cents + 50.0) / 100.0);
}

double deviationX(double cents)
{
    const QRectF plot = histogramPlot();
    return plot.left() + (cents - kLowestDeviationCents) / kDeviationBins * plot.width();
}

double TimelineScale::x(double s) const
{
    const QRectF plot = timelinePlot();
    return plot.left() + (s - fromSeconds) / (toSeconds - fromSeconds) * plot.width();
}

double TimelineScale::y(double a4) const
{
    const QRectF plot = timelinePlot();
    // Qt's y grows downwards, so a higher A4 gives a smaller y.
    return plot.bottom() - (a4 - lowHz) / (highHz - lowHz) * plot.height();
}

double TimelineScale::seconds(double xAt) const
{
    const QRectF plot = timelinePlot();
    return fromSeconds + (xAt - plot.left()) / plot.width() * (toSeconds - fromSeconds);
}

double TimelineScale::hz(double yAt) const
{
    const QRectF plot = timelinePlot();
    return lowHz + (plot.bottom() - yAt) / plot.height() * (highHz - lowHz);
}

TimelineScale timelineScale(const TuningDetails &details)
{
    TimelineScale scale;
    // At least one second, so that x never divides by a zero span when little or nothing was
    // analysed.
    scale.toSeconds = std::max(details.secondsAnalysed, 1.0);
    for (const TuningStretch &stretch : details.timeline) {
        // Every stretch stretches the time axis, even an unreliable one; only reliable ones widen
        // the Hz axis.
        scale.toSeconds = std::max(scale.toSeconds, stretch.endSeconds);
        if (!stretch.tuning.reliable)
            continue;
        const double spread = uncertaintyHz(stretch.tuning);
        scale.lowHz = std::min(scale.lowHz, stretch.tuning.a4Hz - spread - kRoomHz);
        scale.highHz = std::max(scale.highHz, stretch.tuning.a4Hz + spread + kRoomHz);
    }
    // The axis starts at 428..444 Hz, and min and max only widen it. A stretch at 425 ± 0.5 Hz
    // asks for 423.5 Hz, which is clamped to 424, and its bar is then cut at the plot's edge.
    scale.lowHz = std::clamp(scale.lowHz, kLowestShownHz, kLeastLowHz);
    scale.highHz = std::clamp(scale.highHz, kLeastHighHz, kHighestShownHz);
    return scale;
}

} // namespace selvane::picture
