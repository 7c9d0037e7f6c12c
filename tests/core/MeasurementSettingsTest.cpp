/*
 * Checks the parsing behind the settings fields. isNumericText decides whether text is a number
 * under a NumberFormat whose first string is the decimal separator and whose second is the
 * grouping separator. textValue reads a value leniently even from text that check refuses.
 * captureSecondsChanged and binLevelScaleChanged return Black when the text is taken and Red when
 * it is refused, and the first writes the seconds only when it returns Black.
 */
#include "MeasurementSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace selvane {
namespace {

const NumberFormat kDot{".", ","};
const NumberFormat kComma{",", "."};

TEST(NumericText, Table)
{
    // Spaces around the number, a sign, an exponent and a bare leading or trailing decimal point
    // are accepted. A lone sign or point, an exponent with no digits, a second decimal point and a
    // grouping separator at either end are refused.
    const struct { const char *text; const NumberFormat &format; bool numeric; } cases[] = {
        {"20", kDot, true},       {" 2.5 ", kDot, true},  {"-3", kDot, true},
        {"+1e3", kDot, true},     {"1E-2", kDot, true},   {"1,000.5", kDot, true},
        {".5", kDot, true},       {"5.", kDot, true},     {"2,5", kComma, true},
        {"1.000,5", kComma, true}, {"", kDot, false},      {"   ", kDot, false},
        {"abc", kDot, false},     {"1a", kDot, false},    {"e5", kDot, false},
        {"1e", kDot, false},      {".", kDot, false},     {"-", kDot, false},
        {"1.2.3", kDot, false},   {",5", kDot, false},    {"1,", kDot, false},
        // A grouping separator stands before three digits, else it is a typo
        // of the decimal separator and no number.
        {"12,345,678", kDot, true}, {"2,5", kDot, false}, {"2.5", kComma, false},
        {"1,00", kDot, false},    {"1,0000", kDot, false}, {"1.000", kComma, true}};
    for (const auto &c : cases)
        EXPECT_EQ(isNumericText(c.text, c.format), c.numeric) << '"' << c.text << '"';
}

TEST(TextValue, Table)
{
    // textValue ignores spaces anywhere, so "2 e 2" is 200, and drops grouping separators. It
    // stops at the first character that cannot continue the number, so "1.5.5" is 1.5, and an
    // unfinished exponent counts for nothing. Text with no digits gives 0.
    const struct { const char *text; const NumberFormat &format; double value; } cases[] = {
        {"20", kDot, 20.0},     {" 2.5", kDot, 2.5},     {"1 2 3", kDot, 123.0},
        {"-0.5", kDot, -0.5},   {"1e3", kDot, 1000.0},   {"1e", kDot, 1.0},
        {"1e+", kDot, 1.0},     {"abc", kDot, 0.0},      {"", kDot, 0.0},
        {"3x4", kDot, 3.0},     {".25", kDot, 0.25},     {"+7", kDot, 7.0},
        {"1.5.5", kDot, 1.5},   {"2 e 2", kDot, 200.0},  {"1,000.5", kDot, 1000.5},
        {"1,", kDot, 1.0},      {"2,5", kComma, 2.5},    {",25", kComma, 0.25},
        {"1.000,5", kComma, 1000.5}, {"-1,5e1", kComma, -15.0}, {"2,5,5", kComma, 2.5}};
    for (const auto &c : cases)
        EXPECT_EQ(textValue(c.text, c.format), c.value) << '"' << c.text << '"';
    // Overflow gives infinity and underflow gives zero, not an error.
    EXPECT_TRUE(std::isinf(textValue("1e999", kDot)));
    EXPECT_EQ(textValue("1e-999", kDot), 0.0);
}

TEST(CaptureSecondsField, Table)
{
    // The 7.0 start value shows that a Red result leaves the seconds untouched. 3e38 is still a
    // finite float, while 1e39 is not.
    const struct { const char *text; FieldColor color; float seconds; } cases[] = {
        {"20", FieldColor::Black, 20.0f}, {"1", FieldColor::Black, 1.0f},
        {"2.5", FieldColor::Black, 2.5f}, {"0.5", FieldColor::Red, 7.0f},
        {"", FieldColor::Red, 7.0f},      {"abc", FieldColor::Red, 7.0f},
        // Past the float range: refused rather than an infinite length.
        {"1e39", FieldColor::Red, 7.0f},  {"1e999", FieldColor::Red, 7.0f},
        {"3e38", FieldColor::Black, 3e38f}};
    for (auto c : cases) {
        float seconds = 7.0f;
        EXPECT_EQ(captureSecondsChanged(c.text, kDot, seconds), c.color) << c.text;
        EXPECT_EQ(seconds, c.seconds) << c.text;
    }
}

TEST(CaptureSecondsField, CommaLocaleTakesTheDecimalComma)
{
    // Here the dot groups digits, so "1.000" is 1000, but "2.5" is refused because only one digit
    // follows the dot.
    const struct { const char *text; FieldColor color; float seconds; } cases[] = {
        {"2,5", FieldColor::Black, 2.5f},    {"1.000", FieldColor::Black, 1000.0f},
        {"1.000,5", FieldColor::Black, 1000.5f}, {"0,5", FieldColor::Red, 7.0f},
        {"2.5", FieldColor::Red, 7.0f},      {"2,5,5", FieldColor::Red, 7.0f}};
    for (auto c : cases) {
        float seconds = 7.0f;
        EXPECT_EQ(captureSecondsChanged(c.text, kComma, seconds), c.color) << c.text;
        EXPECT_EQ(seconds, c.seconds) << c.text;
    }
    // With the comma locale the bin level scale field draws the line between 0,1 and 0,11, as it
    // does between 0.1 and 0.11 with a dot.
    EXPECT_EQ(binLevelScaleChanged("0,11", kComma), FieldColor::Black);
    EXPECT_EQ(binLevelScaleChanged("0,1", kComma), FieldColor::Red);
}

TEST(CaptureSecondsField, EachKeystrokeCounts)
{
    // Each call judges the whole text, so a Red state in between does not stop the next valid text
    // from being stored.
    float seconds = 20.0f;
    EXPECT_EQ(captureSecondsChanged("", kDot, seconds), FieldColor::Red);
    EXPECT_EQ(captureSecondsChanged("2", kDot, seconds), FieldColor::Black);
    EXPECT_EQ(seconds, 2.0f);
    EXPECT_EQ(captureSecondsChanged("25", kDot, seconds), FieldColor::Black);
    EXPECT_EQ(seconds, 25.0f);
}

TEST(BinLevelScaleField, Table)
{
    // Negative, empty and non-numeric text is refused, as is 0.1, while 0.11 and 1 are accepted.
    const struct { const char *text; FieldColor color; } cases[] = {
        {"0.1", FieldColor::Red}, {"0.11", FieldColor::Black}, {"1", FieldColor::Black},
        {"", FieldColor::Red},    {"x", FieldColor::Red},      {"-5", FieldColor::Red}};
    for (auto c : cases)
        EXPECT_EQ(binLevelScaleChanged(c.text, kDot), c.color) << c.text;
}

} // namespace
} // namespace selvane
