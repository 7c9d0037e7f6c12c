#include "TuningText.h"

#include "DisplayText.h"

#include <charconv>
#include <cmath>

namespace selvane {
namespace {

// to_chars writes "." whatever the process locale; the caller's separator
// takes its place.
std::string fixed(double value, int decimals, const std::string &decimalSeparator)
{
    char text[64];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string result(text, written.ptr);
    if (auto dot = result.find('.'); dot != std::string::npos)
        result.replace(dot, 1, decimalSeparator);
    return result;
}

} // namespace

std::string tuningSentence(const TuningEstimate &tuning, const std::string &decimalSeparator)
{
    if (!tuning.reliable)
        return "No steady pitch was found in this audio";
    // Rounded first, so that a deviation shown as 0.0 says neither below nor above.
    const double cents = std::round(tuning.cents * 10.0) / 10.0;
    const char *side = cents < 0.0 ? " cents below 440 Hz" : cents > 0.0 ? " cents above 440 Hz"
                                                                         : " cents from 440 Hz";
    const std::string where = fixed(std::abs(cents), 1, decimalSeparator) + side;
    const long percent = std::lround(tuning.confidence * 100.0);
    return "A4 = " + fixed(tuning.a4Hz, 1, decimalSeparator) + " Hz, " + where + " (confidence " +
           std::to_string(percent) + " %)";
}

std::string badgeToolTip(const TuningEstimate &tuning, float reference,
                         const std::string &decimalSeparator)
{
    return tuningSentence(tuning, decimalSeparator) +
           "\nReference found: " + referenceText(reference, decimalSeparator) + " Hz";
}

} // namespace selvane
