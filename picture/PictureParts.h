#pragma once

#include "PictureData.h"

class QPainter;

namespace selvane::picture {

// The parts of the picture, each on the canvas's coordinates.
void drawHistogram(QPainter &painter, const PictureData &data);
void drawTimeline(QPainter &painter, const PictureData &data);

} // namespace selvane::picture
