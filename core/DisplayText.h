#pragma once

#include <string>

namespace selvane {

// labelProgress: ratio × 100 with exactly two decimals and "%", e.g. "3.72%".
std::string percentText(double ratio, const std::string &decimalSeparator);

// The value with exactly `decimals` decimals, e.g. "432.1".
std::string fixedText(double value, int decimals, const std::string &decimalSeparator);

// labelFreq: the reference rounded to 7 significant digits, trailing zeros of
// the fraction and a bare separator dropped, e.g. "424", "433.3006".
std::string referenceText(float reference, const std::string &decimalSeparator);

} // namespace selvane
