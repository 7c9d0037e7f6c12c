#include "PictureFile.h"

#include "PictureGeometry.h"
#include "TuningPicture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

namespace selvane::picture {
namespace {

QByteArray renderSvg(const PictureData &data)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&bytes);
    svg.setSize(QSize(kPictureWidth, kPictureHeight));
    svg.setResolution(96); // so that viewers show it at its size in pixels
    svg.setViewBox(QRectF(0, 0, kPictureWidth, kPictureHeight));
    // The generator writes the title as it is given: escaped here, so that
    // a file's name cannot break or add to the markup.
    svg.setTitle(pictureTitle(data).toHtmlEscaped());
    svg.setDescription(QStringLiteral("Tuning of the audio: deviations from the 440 Hz grid and "
                                      "A4 over time"));
    QPainter painter;
    if (!painter.begin(&svg))
        return {};
    drawTuningPicture(painter, data);
    painter.end();
    return bytes.data();
}

QByteArray renderPng(const PictureData &data)
{
    QImage image(QSize(kPictureWidth, kPictureHeight), QImage::Format_RGB32);
    QPainter painter(&image);
    drawTuningPicture(painter, data);
    painter.end();
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    if (!image.save(&bytes, "PNG"))
        return {};
    return bytes.data();
}

} // namespace

QByteArray renderPicture(const PictureData &data, PictureFormat format)
{
    return format == PictureFormat::Svg ? renderSvg(data) : renderPng(data);
}

} // namespace selvane::picture
