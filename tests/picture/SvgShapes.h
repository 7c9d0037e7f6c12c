#pragma once

// The shapes of an SVG file that QSvgGenerator wrote, each with the colours
// of its group, so that tests can find what the picture drew where.
#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace selvane::picture::svgread {

struct SvgShape {
    QString kind; // the element's name: "rect", "polyline", "circle", "text", "title", ...
    QColor fill;           // invalid when none
    QColor stroke;
    QRectF rect;           // rect; a circle's bounds
    std::vector<QPointF> points; // polyline
    QString text;
};

std::vector<SvgShape> svgShapes(const QByteArray &svg);

// Why the file is not well-formed XML; empty when it is.
QString svgError(const QByteArray &svg);

// The shapes of one kind in one colour (fill for rects and circles, stroke
// for lines), opacity left aside.
std::vector<SvgShape> shapesOf(const std::vector<SvgShape> &shapes, const QString &kind,
                               const QColor &colour);

} // namespace selvane::picture::svgread
