// The histogram of the steady pitches' deviations from the 440 Hz grid,
// with the marks of 432 and 440 Hz and the estimate with its uncertainty.
#include "PictureGeometry.h"
#include "PictureParts.h"
#include "PictureStyle.h"

#include <QPainter>

#include <algorithm>

namespace selvane::picture {
namespace {

// Text sizes in the canvas's pixels; a mark's label sits in a box this tall that ends 2 px above
// the plot, so with the plot's top at 70 it spans y 50 to 68.
constexpr int kLabelPixels = 13;
constexpr int kMarkPixels = 14;
constexpr double kMarkLabelHeight = 18; // px, above the plot

// Ticks every 10 cents from -50 to +50, eleven in all. Positive labels get a plus sign written in,
// while 0 and the negatives come from QString::number. The axis title goes 24 px below the plot.
void drawAxis(QPainter &painter, const QRectF &plot)
{
    painter.setPen(QPen(kAxis, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.setFont(pictureFont(kLabelPixels));
    for (int cents = -50; cents <= 50; cents += 10) {
        const double x = deviationX(cents);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 5));
        const QString label = cents > 0 ? QStringLiteral("+%1").arg(cents) : QString::number(cents);
        painter.drawText(QRectF(x - 25, plot.bottom() + 6, 50, 18), Qt::AlignHCenter | Qt::AlignTop,
                         label);
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + 24, plot.width(), 18),
                     Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("cents from the nearest note of the 440 Hz grid"));
}

void drawBars(QPainter &painter, const QRectF &plot, const TuningDetails &details)
{
    const auto &bins = details.deviationHistogram;
    // The tallest bin sets the scale and fills the plot's height. The negated test also catches a
    // NaN, and an all-zero histogram draws no bars instead of dividing by zero.
    const double highest = *std::max_element(bins.begin(), bins.end());
    if (!(highest > 0.0))
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBars);
    for (int i = 0; i < kDeviationBins; ++i) {
        if (!(bins[i] > 0.0))
            continue;
        const double left = deviationX(kLowestDeviationCents + i);
        const double right = deviationX(kLowestDeviationCents + i + 1);
        // Each bin is one cent wide and its height is relative to the tallest. On the 220 px plot,
        // a bin holding half the highest count rises 110 px above the bottom.
        const double height = bins[i] / highest * plot.height();
        painter.drawRect(QRectF(left, plot.bottom() - height, right - left, height));
    }
}

// A dashed line that starts 2 px above the plot, with its label centred in an 80 px box just above
// it.
void drawMark(QPainter &painter, const QRectF &plot, double cents, const QColor &colour,
              const QString &label)
{
    const double x = deviationX(cents);
    painter.setPen(QPen(colour, 1.5, Qt::DashLine));
    painter.drawLine(QPointF(x, plot.top() - 2), QPointF(x, plot.bottom()));
    painter.setFont(pictureFont(kMarkPixels, true));
    painter.setPen(colour);
    painter.drawText(QRectF(x - 40, plot.top() - 2 - kMarkLabelHeight, 80, kMarkLabelHeight),
                     Qt::AlignHCenter | Qt::AlignTop, label);
}

// The band of the uncertainty wraps round the semitone where it crosses
// ±50 cents, as the deviations themselves do.
void drawEstimate(QPainter &painter, const QRectF &plot, const TuningEstimate &tuning)
{
    // An unreliable estimate gets neither a band nor a line.
    if (!tuning.reliable)
        return;
    const double cents = foldedCents(tuning.cents);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBand);
    // The band is drawn at its place and again a semitone down and up, each clipped to the plot
    // and skipped when nothing is left. An estimate of +48 ± 4 cents fills +44 to the right edge,
    // and its copy 100 cents down fills the left edge to -48; the copy 100 cents up lies wholly
    // off the plot.
    for (double shift : {-100.0, 0.0, 100.0}) {
        const double left = std::max(plot.left(), deviationX(cents + shift - tuning.uncertaintyCents));
        const double right =
            std::min(plot.right(), deviationX(cents + shift + tuning.uncertaintyCents));
        if (right > left)
            painter.drawRect(QRectF(left, plot.top(), right - left, plot.height()));
    }
    // The estimate's line goes over its band.
    const double x = deviationX(cents);
    painter.setPen(QPen(kEstimate, 2));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
}

} // namespace

void drawHistogram(QPainter &painter, const PictureData &data)
{
    // The order matters: the panel first, then the bars, then the translucent band tinting them,
    // then the marks over the band, and the axis last.
    const QRectF plot = histogramPlot();
    painter.fillRect(plot, kPanel);
    drawBars(painter, plot, data.details);
    drawEstimate(painter, plot, data.details.overall);
    drawMark(painter, plot, kCents432, kMark432, QStringLiteral("432 Hz"));
    drawMark(painter, plot, 0.0, kMark440, QStringLiteral("440 Hz"));
    drawAxis(painter, plot);
}

} // namespace selvane::picture
