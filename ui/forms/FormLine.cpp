#include "FormLine.h"

#include "Twips.h"

#include <QPainter>

#include <cmath>

namespace selvane {
namespace {

QPointF pixelPoint(float x, float y)
{
    return {twipsToPixelsF(x), twipsToPixelsF(y)};
}

} // namespace

FormLine::FormLine(int penWidthPx, const QColor &colour, QWidget *container)
    : QWidget(container), penWidth_(penWidthPx), colour_(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    place();
}

void FormLine::setX1(float twips)
{
    x1_ = twips;
    place();
}

void FormLine::setY1(float twips)
{
    y1_ = twips;
    place();
}

void FormLine::setX2(float twips)
{
    x2_ = twips;
    place();
}

void FormLine::setY2(float twips)
{
    y2_ = twips;
    place();
}

void FormLine::setEnds(float x1, float y1, float x2, float y2)
{
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    place();
}

// The widget spans the line plus half a pen and a pixel of slack each side,
// so the round caps and the antialiased edge stay inside it.
void FormLine::place()
{
    const QRectF span = QRectF(pixelPoint(x1_, y1_), pixelPoint(x2_, y2_)).normalized();
    const double margin = penWidth_ / 2.0 + 1.0;
    setGeometry(span.adjusted(-margin, -margin, margin, margin).toAlignedRect());
    update();
}

void FormLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Hairlines stay crisp on their pixel row; wider pens are smoothed.
    painter.setRenderHint(QPainter::Antialiasing, penWidth_ > 1);
    painter.setPen(QPen(colour_, penWidth_, Qt::SolidLine, Qt::RoundCap));
    const QPointF origin = pos();
    painter.drawLine(pixelPoint(x1_, y1_) - origin, pixelPoint(x2_, y2_) - origin);
}

} // namespace selvane
