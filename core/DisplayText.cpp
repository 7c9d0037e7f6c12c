#include "DisplayText.h"

#include <charconv>

namespace selvane {
namespace {

// to_chars always writes "." whatever the process locale; the window passes
// the user's locale's separator in its place.
std::string withSeparator(const char *begin, const char *end,
                          const std::string &decimalSeparator)
{
    std::string result(begin, end);
    if (auto dot = result.find('.'); dot != std::string::npos)
        result.replace(dot, 1, decimalSeparator);
    return result;
}

} // namespace

std::string percentText(double ratio, const std::string &decimalSeparator)
{
    return fixedText(ratio * 100.0, 2, decimalSeparator) + "%";
}

std::string fixedText(double value, int decimals, const std::string &decimalSeparator)
{
    char text[400];
    auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                 decimals);
    return withSeparator(text, written.ptr, decimalSeparator);
}

std::string referenceText(float reference, const std::string &decimalSeparator)
{
    // general with 7 digits drops trailing zeros and a bare point; references
    // lie far below 10^7, so it never switches to an exponent.
    char text[64];
    auto written = std::to_chars(text, text + sizeof text, static_cast<double>(reference),
                                 std::chars_format::general, 7);
    return withSeparator(text, written.ptr, decimalSeparator);
}

} // namespace selvane
