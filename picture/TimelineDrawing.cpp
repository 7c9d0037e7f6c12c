// The timeline: each stretch's estimate with its uncertainty against time,
// with 432 and 440 Hz as reference lines; stretches without a steady pitch
// stay empty.
#include "PictureGeometry.h"
#include "PictureParts.h"
#include "PictureStyle.h"

#include "MeasurementFigures.h"
#include "TuningText.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace selvane::picture {
namespace {

constexpr int kLabelPixels = 13;
constexpr double kPointRadius = 3.5; // px
constexpr int kMostTimeTicks = 8;

// The smallest of these steps that keeps the ticks to a handful.
double timeStep(double seconds)
{
    // The first step that gives at most eight ticks is taken. For 100 s, 10 s steps would give 10
    // ticks, so 15 s is chosen.
    constexpr std::array<double, 10> steps{1, 2, 5, 10, 15, 30, 60, 120, 300, 600};
    for (double step : steps)
        if (seconds / step <= kMostTimeTicks)
            return step;
    // Past 4800 s, the step is the next multiple of 600 s: 6000 s gives ceil(1.25) × 600 = 1200 s.
    return std::ceil(seconds / kMostTimeTicks / 600) * 600;
}

void drawTimeAxis(QPainter &painter, const QRectF &plot, const TimelineScale &scale)
{
    painter.setPen(QPen(kAxis, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.setFont(pictureFont(kLabelPixels));
    const double step = timeStep(scale.toSeconds - scale.fromSeconds);
    // The small tolerance keeps the end tick when repeated adding of the step lands a hair above
    // the end. When the end is not a multiple of the step, the last tick falls before it.
    for (double s = scale.fromSeconds; s <= scale.toSeconds + 1e-9; s += step) {
        const double x = scale.x(s);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 5));
        painter.drawText(QRectF(x - 30, plot.bottom() + 6, 60, 18), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(clockText(s)));
    }
}

void drawReference(QPainter &painter, const QRectF &plot, const TimelineScale &scale, double hz,
                   const QColor &colour)
{
    // The dashed line crosses the whole plot. Its label, rounded to whole hertz, is right-aligned
    // in the margin 6 to 56 px left of the plot.
    const double y = scale.y(hz);
    painter.setPen(QPen(colour, 1.5, Qt::DashLine));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(colour);
    painter.setFont(pictureFont(kLabelPixels, true));
    painter.drawText(QRectF(plot.left() - 56, y - 9, 50, 18), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(hz, 'f', 0));
}

// A point at the stretch's middle with a bar for its uncertainty.
void drawStretches(QPainter &painter, const TuningDetails &details, const TimelineScale &scale)
{
    painter.setPen(QPen(kBars, 1.5));
    painter.setBrush(kBars);
    for (const TuningStretch &stretch : details.timeline) {
        // A stretch with no steady pitch leaves a gap on the timeline.
        if (!stretch.tuning.reliable)
            continue;
        const double x = scale.x((stretch.startSeconds + stretch.endSeconds) / 2.0);
        const double spread = uncertaintyHz(stretch.tuning);
        const QRectF plot = timelinePlot();
        // Since y grows downwards, the bar's upper end is the larger of its y and the plot's top,
        // and its lower end the smaller of its y and the bottom. This keeps the bar inside the
        // plot when the axis was clamped.
        const double high = std::max(plot.top(), scale.y(stretch.tuning.a4Hz + spread));
        const double low = std::min(plot.bottom(), scale.y(stretch.tuning.a4Hz - spread));
        painter.drawLine(QPointF(x, high), QPointF(x, low));
        painter.drawEllipse(QPointF(x, scale.y(stretch.tuning.a4Hz)), kPointRadius, kPointRadius);
    }
}

} // namespace

void drawTimeline(QPainter &painter, const PictureData &data)
{
    // The title is written above the plot, then the panel, then the reference lines, with the
    // points over them and the time axis last.
    const QRectF plot = timelinePlot();
    const TimelineScale scale = timelineScale(data.details);
    painter.setPen(kText);
    painter.setFont(pictureFont(14, true));
    painter.drawText(QRectF(plot.left(), plot.top() - 26, plot.width(), 20),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("A4 over time (Hz)"));
    painter.fillRect(plot, kPanel);
    drawReference(painter, plot, scale, kTargetA4, kMark432);
    drawReference(painter, plot, scale, kConcertA4, kMark440);
    drawStretches(painter, data.details, scale);
    drawTimeAxis(painter, plot, scale);
}

} // namespace selvane::picture
