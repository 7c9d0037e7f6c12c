/*
 * Keeps a rectangle's place and size as float twips, turning them into a rounded pixel geometry on
 * every change, and paints it; mouse events pass through it.
 */
#include "FormShape.h"

#include "Twips.h"

#include <QPainter>

namespace selvane {

FormShape::FormShape(QWidget *container) : QWidget(container)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FormShape::setLeft(float twips)
{
    left_ = twips;
    place();
}

void FormShape::setTop(float twips)
{
    top_ = twips;
    place();
}

void FormShape::setWidthTwips(float twips)
{
    width_ = twips;
    place();
}

void FormShape::setHeightTwips(float twips)
{
    height_ = twips;
    place();
}

void FormShape::place()
{
    setGeometry(twipsRect(left_, top_, width_, height_));
}

void FormShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(palette().color(QPalette::WindowText));
    // A 1-pixel pen drawn on the full rect would spill one pixel past the right and bottom edges.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace selvane
