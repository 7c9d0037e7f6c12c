#pragma once

#include "PictureData.h"

#include <QString>

class QPainter;

namespace selvane::picture {

// Draws the picture of the tuning on the canvas (kPictureWidth ×
// kPictureHeight logical pixels, PictureGeometry.h) with the painter's
// current transform: the title, the histogram of the steady pitches'
// deviations from the 440 Hz grid with the marks of 432 and 440 Hz and the
// estimate with its uncertainty, the numbers beside it, and the timeline of
// the stretches' estimates.
void drawTuningPicture(QPainter &painter, const PictureData &data);

// The title as the picture writes it: control characters (a file name may
// hold them, and XML may not) shown as U+FFFD.
QString pictureTitle(const PictureData &data);

} // namespace selvane::picture
