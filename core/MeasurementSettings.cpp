/*
 * Checks the two settings fields' text and colours each field: a capture length of at least 1
 * second that fits a float is stored in captureSeconds, and the field turns black. Any rejected
 * text turns it red and leaves captureSeconds unchanged.
 */
#include "MeasurementSettings.h"

#include <limits>

namespace selvane {
namespace {

constexpr double kShortestCaptureSeconds = 1.0;
constexpr double kSmallestBinLevelScale = 0.1;

} // namespace

FieldColor captureSecondsChanged(std::string_view text, const NumberFormat &format,
                                 float &captureSeconds)
{
    if (!isNumericText(text, format))
        return FieldColor::Red;
    const double value = textValue(text, format);
    if (value < kShortestCaptureSeconds)
        return FieldColor::Red;
    // A length past the float range would become infinite seconds: refuse it.
    if (value > std::numeric_limits<float>::max())
        return FieldColor::Red;
    captureSeconds = static_cast<float>(value);
    return FieldColor::Black;
}

FieldColor binLevelScaleChanged(std::string_view text, const NumberFormat &format)
{
    if (!isNumericText(text, format))
        return FieldColor::Red;
    // Strictly above: "0.1" itself is red, "0.11" black.
    return textValue(text, format) > kSmallestBinLevelScale ? FieldColor::Black : FieldColor::Red;
}

} // namespace selvane
