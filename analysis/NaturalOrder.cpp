/*
 * Compares names and paths with digit runs ordered by value and everything else ordered by byte.
 */
#include "NaturalOrder.h"

#include <algorithm>

namespace selvane::analysis {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The run of digits at the start of `text`, and its value's digits without
// leading zeros.
std::string_view digitRun(std::string_view text)
{
    const auto end = std::find_if_not(text.begin(), text.end(), isDigit);
    return text.substr(0, static_cast<size_t>(end - text.begin()));
}

std::string_view withoutLeadingZeros(std::string_view digits)
{
    const size_t first = digits.find_first_not_of('0');
    // An all-zero run gives an empty value, so "000" and "0" have equal values.
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

int naturalCompare(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::string_view runA = digitRun(a.substr(i)), runB = digitRun(b.substr(j));
            const std::string_view valueA = withoutLeadingZeros(runA), valueB = withoutLeadingZeros(runB);
            // Example: "t10" against "t2" compares the values "10" and "2"; the longer value is
            // larger, so the result is 1.
            if (valueA.size() != valueB.size())
                return valueA.size() < valueB.size() ? -1 : 1;
            // Values of equal length without leading zeros compare as text exactly as they do as
            // numbers.
            if (const int order = valueA.compare(valueB))
                return sign(order);
            i += runA.size();
            j += runB.size();
            continue;
        }
        // Bytes compare as unsigned, so bytes from 128 up sort after ASCII.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter one comes first.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Reached only when every run matched in value; for example "t01" against "t1" then differs at
    // '0' against '1' and gives -1.
    return sign(a.compare(b));
}

bool naturalPathLess(const std::filesystem::path &a, const std::filesystem::path &b)
{
    auto x = a.begin(), y = b.begin();
    for (; x != a.end() && y != b.end(); ++x, ++y) {
        if (const int order = naturalCompare(x->native(), y->native()))
            return order < 0;
    }
    // When every shared component is equal, the shorter path comes first, and equal paths are not
    // less.
    return x == a.end() && y != b.end();
}

} // namespace selvane::analysis
