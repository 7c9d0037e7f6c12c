#include "SvgShapes.h"

#include <QXmlStreamReader>

namespace selvane::picture::svgread {
namespace {

QColor colourOf(const QXmlStreamAttributes &attributes, const char *name)
{
    const QString value = attributes.value(QLatin1String(name)).toString();
    return value.isEmpty() || value == QLatin1String("none") ? QColor() : QColor(value);
}

double number(const QXmlStreamAttributes &attributes, const char *name)
{
    return attributes.value(QLatin1String(name)).toDouble();
}

std::vector<QPointF> pointsOf(const QString &text)
{
    std::vector<QPointF> points;
    for (const QString &pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(QLatin1Char(','));
        if (xy.size() == 2)
            points.emplace_back(xy[0].toDouble(), xy[1].toDouble());
    }
    return points;
}

} // namespace

std::vector<SvgShape> svgShapes(const QByteArray &svg)
{
    std::vector<SvgShape> shapes;
    std::vector<std::pair<QColor, QColor>> groups{{QColor(), QColor()}};
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("g")) {
            groups.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() == QLatin1String("g")) {
            groups.emplace_back(colourOf(attributes, "fill"), colourOf(attributes, "stroke"));
            continue;
        }
        SvgShape shape;
        shape.kind = reader.name().toString();
        shape.fill = groups.back().first;
        shape.stroke = groups.back().second;
        if (shape.kind == QLatin1String("rect")) {
            shape.rect = QRectF(number(attributes, "x"), number(attributes, "y"),
                                number(attributes, "width"), number(attributes, "height"));
        } else if (shape.kind == QLatin1String("circle")) {
            const double r = number(attributes, "r");
            shape.rect = QRectF(number(attributes, "cx") - r, number(attributes, "cy") - r, 2 * r,
                                2 * r);
        } else if (shape.kind == QLatin1String("polyline")) {
            shape.points = pointsOf(attributes.value(QLatin1String("points")).toString());
        } else if (shape.kind == QLatin1String("text") || shape.kind == QLatin1String("title")) {
            shape.fill = colourOf(attributes, "fill");
            shape.text = reader.readElementText();
        }
        shapes.push_back(shape);
    }
    return shapes;
}

QString svgError(const QByteArray &svg)
{
    QXmlStreamReader reader(svg);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() : QString();
}

std::vector<SvgShape> shapesOf(const std::vector<SvgShape> &shapes, const QString &kind,
                               const QColor &colour)
{
    std::vector<SvgShape> found;
    for (const SvgShape &shape : shapes) {
        const QColor &c = shape.kind == QLatin1String("polyline") ? shape.stroke : shape.fill;
        if (shape.kind == kind && c.isValid() && c.rgb() == colour.rgb())
            found.push_back(shape);
    }
    return found;
}

} // namespace selvane::picture::svgread
