#pragma once

#include <QRect>

#include <algorithm>
#include <cmath>

// Places and sizes of controls are written in twips, 1,440 to the inch:
// 15 twips per pixel at 96 dots per inch.
namespace selvane {

constexpr int kTwipsPerPixel = 15;

// Pixels of a twips value, as a float for painting. Meter code passes
// levels through unclamped, so out-of-range or NaN values are bounded here
// rather than reaching the paint and geometry code.
inline double twipsToPixelsF(double twips)
{
    constexpr double kLimit = 1.0e6; // px, far outside any window
    if (std::isnan(twips))
        return 0.0;
    return std::clamp(twips / kTwipsPerPixel, -kLimit, kLimit);
}

inline int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twipsToPixelsF(twips)));
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

inline QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

} // namespace selvane
