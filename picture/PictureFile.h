#pragma once

#include "PictureData.h"

#include <QByteArray>

namespace selvane::picture {

enum class PictureFormat { Svg, Png };

// The picture as the bytes of an SVG or PNG file, at its canvas size
// (kPictureWidth × kPictureHeight pixels for PNG). Needs a QGuiApplication
// (fonts); empty when the picture could not be made.
QByteArray renderPicture(const PictureData &data, PictureFormat format);

} // namespace selvane::picture
