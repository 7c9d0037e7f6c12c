#include "StretchedImage.h"

#include <QPainter>

namespace selvane {

StretchedImage::StretchedImage(const QPixmap &picture, QWidget *parent)
    : QWidget(parent), picture_(picture)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StretchedImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect().adjusted(1, 1, -1, -1), picture_);
    // The image is disabled (it takes no input) but its border keeps the
    // normal window-text colour.
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace selvane
