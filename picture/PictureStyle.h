#pragma once

#include <QColor>
#include <QFont>

namespace selvane::picture {

// The main window's dark-and-yellow look: the device list's colours.
const QColor kBackground(40, 40, 40);
const QColor kPanel(64, 64, 64);
const QColor kText(255, 255, 128);
const QColor kAxis(160, 160, 140);
const QColor kBars(255, 200, 40);     // the histogram and the timeline's points
const QColor kMark432(90, 160, 255);  // the 432 badge's blue
const QColor kMark440(210, 210, 210);
const QColor kEstimate(255, 96, 96);
const QColor kBand(255, 96, 96, 70);  // the estimate's uncertainty

// The windows' serif at a size in the canvas's pixels.
QFont pictureFont(int pixels, bool bold = false);

} // namespace selvane::picture
