#include "NumericText.h"

#include <charconv>
#include <limits>

namespace selvane {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes `token` at `pos` when it stands there.
bool take(std::string_view text, size_t &pos, std::string_view token)
{
    if (token.empty() || text.substr(pos, token.size()) != token)
        return false;
    pos += token.size();
    return true;
}

bool takeDigits(std::string_view text, size_t &pos)
{
    const size_t start = pos;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return pos > start;
}

} // namespace

bool isNumericText(std::string_view text, const NumberFormat &format)
{
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    text = text.substr(begin, end - begin);

    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    bool digits = takeDigits(text, pos);
    // Grouping separators only between digits of the whole part, each before
    // a group of three: "2,5" is no number where "," groups thousands.
    while (digits && take(text, pos, format.groupSeparator)) {
        const size_t group = pos;
        if (!takeDigits(text, pos) || pos - group != 3)
            return false;
    }
    if (take(text, pos, format.decimalSeparator))
        digits = takeDigits(text, pos) || digits;
    if (!digits)
        return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        if (!takeDigits(text, pos))
            return false;
    }
    return pos == text.size();
}

double textValue(std::string_view text, const NumberFormat &format)
{
    // Reads characters with the blanks taken out.
    size_t pos = 0;
    auto peek = [&]() -> char {
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        return pos < text.size() ? text[pos] : '\0';
    };
    auto takeSeparator = [&](std::string_view separator) {
        peek();
        return take(text, pos, separator);
    };
    // Appends the digits that follow to `out`; tells whether there were any.
    auto takeDigitsInto = [&](std::string &out) {
        bool any = false;
        for (; isDigit(peek()); ++pos, any = true)
            out += text[pos];
        return any;
    };

    bool negative = false;
    if (char c = peek(); c == '+' || c == '-') {
        negative = c == '-';
        ++pos;
    }
    std::string number;
    bool digits = takeDigitsInto(number);
    // A grouping separator continues the number only where digits follow.
    while (digits) {
        const size_t before = pos;
        if (!takeSeparator(format.groupSeparator) || !isDigit(peek())) {
            pos = before;
            break;
        }
        takeDigitsInto(number);
    }
    if (takeSeparator(format.decimalSeparator)) {
        number += '.';
        digits = takeDigitsInto(number) || digits;
    }
    if (!digits)
        return 0.0;

    bool positiveExponent = true;
    if (char c = peek(); c == 'e' || c == 'E') {
        ++pos;
        std::string exponent = "e";
        if (char sign = peek(); sign == '+' || sign == '-') {
            positiveExponent = sign == '+';
            exponent += sign;
            ++pos;
        }
        // An exponent mark without digits is where the number stops.
        if (takeDigitsInto(exponent))
            number += exponent;
    }

    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = positiveExponent ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

} // namespace selvane
