#pragma once

#include <string>
#include <string_view>

namespace selvane {

// The separators of the user's locale, as UTF-8 text.
struct NumberFormat {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
};

// Whether text reads as a number in the given locale: blanks around it, an
// optional sign, digits with the locale's decimal separator and grouping
// separators (each followed by three digits of the whole part), an optional
// exponent. Empty or alphabetic texts are not numbers.
bool isNumericText(std::string_view text, const NumberFormat &format);

// The text read from its start as a number in the given locale: its decimal
// separator as the decimal point, its grouping separators between digits of
// the whole part passed over, blanks skipped, stopping at the first
// character that cannot continue the number; 0 when no digits come first.
// Magnitudes beyond the double range read as infinity.
double textValue(std::string_view text, const NumberFormat &format);

} // namespace selvane
