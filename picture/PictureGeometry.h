#pragma once

#include "TuningDetails.h"

#include <QRectF>

namespace selvane::picture {

// The picture is drawn on a canvas of these logical pixels; the window and
// the files scale it as a whole.
constexpr double kPictureWidth = 900;
constexpr double kPictureHeight = 600;

// 432 Hz as a deviation from the 440 Hz grid: 1200 × log2(432 / 440) cents.
constexpr double kCents432 = -31.766653633; // cents

// Where the parts lie on the canvas: the histogram's bars, the numbers
// beside it and the timeline's plot.
QRectF histogramPlot();
QRectF numbersArea();
QRectF timelinePlot();

// A deviation from the 440 Hz grid folded into one semitone, [-50, 50)
// cents: an estimate below 424.5 Hz sits near the grid's next note down.
double foldedCents(double cents);

// The x of a deviation on the histogram: -50 cents at the plot's left edge,
// +50 at its right; bin i spans deviationX(-50 + i) .. deviationX(-49 + i).
double deviationX(double cents);

// The timeline's axes: seconds across, A4 in Hz upwards.
struct TimelineScale {
    double fromSeconds = 0.0;
    double toSeconds = 1.0;
    double lowHz = 428.0;
    double highHz = 444.0;

    double x(double seconds) const;
    double y(double hz) const;
    double seconds(double x) const; // the inverse of x
    double hz(double y) const;      // the inverse of y
};

// Time from 0 to the end of the audio analysed; A4 over at least 428..444 Hz,
// widened to hold every reliable stretch with its uncertainty.
TimelineScale timelineScale(const TuningDetails &details);

} // namespace selvane::picture
