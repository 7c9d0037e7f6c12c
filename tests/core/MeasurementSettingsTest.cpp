#include "MeasurementSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace selvane {
namespace {

const NumberFormat kDot{".", ","};
const NumberFormat kComma{",", "."};

TEST(NumericText, Table)
{
    const struct { const char *text; const NumberFormat &format; bool numeric; } cases[] = {
        {"20", kDot, true},       {" 2.5 ", kDot, true},  {"-3", kDot, true},
        {"+1e3", kDot, true},     {"1E-2", kDot, true},   {"1,000.5", kDot, true},
        {".5", kDot, true},       {"5.", kDot, true},     {"2,5", kComma, true},
        {"1.000,5", kComma, true}, {"", kDot, false},      {"   ", kDot, false},
        {"abc", kDot, false},     {"1a", kDot, false},    {"e5", kDot, false},
        {"1e", kDot, false},      {".", kDot, false},     {"-", kDot, false},
        {"1.2.3", kDot, false},   {",5", kDot, false},    {"1,", kDot, false}};
    for (const auto &c : cases)
        EXPECT_EQ(isNumericText(c.text, c.format), c.numeric) << '"' << c.text << '"';
}

TEST(TextValue, Table)
{
    const struct { const char *text; double value; } cases[] = {
        {"20", 20.0},   {" 2.5", 2.5}, {"2,5", 2.0},   {"1 2 3", 123.0}, {"-0.5", -0.5},
        {"1e3", 1000.0}, {"1e", 1.0},   {"1e+", 1.0},   {"abc", 0.0},     {"", 0.0},
        {"3x4", 3.0},   {".25", 0.25}, {"+7", 7.0},    {"1.5.5", 1.5},   {"2 e 2", 200.0}};
    for (auto [text, value] : cases)
        EXPECT_EQ(textValue(text), value) << '"' << text << '"';
    EXPECT_TRUE(std::isinf(textValue("1e999")));
    EXPECT_EQ(textValue("1e-999"), 0.0);
}

TEST(CaptureSecondsField, Table)
{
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

TEST(CaptureSecondsField, CommaLocaleReadsTheWholePart)
{
    float seconds = 20.0f;
    EXPECT_EQ(captureSecondsChanged("2,5", kComma, seconds), FieldColor::Black);
    EXPECT_EQ(seconds, 2.0f);
}

TEST(CaptureSecondsField, EachKeystrokeCounts)
{
    float seconds = 20.0f;
    EXPECT_EQ(captureSecondsChanged("", kDot, seconds), FieldColor::Red);
    EXPECT_EQ(captureSecondsChanged("2", kDot, seconds), FieldColor::Black);
    EXPECT_EQ(seconds, 2.0f);
    EXPECT_EQ(captureSecondsChanged("25", kDot, seconds), FieldColor::Black);
    EXPECT_EQ(seconds, 25.0f);
}

TEST(BinLevelScaleField, Table)
{
    const struct { const char *text; FieldColor color; } cases[] = {
        {"0.1", FieldColor::Red}, {"0.11", FieldColor::Black}, {"1", FieldColor::Black},
        {"", FieldColor::Red},    {"x", FieldColor::Red},      {"-5", FieldColor::Red}};
    for (auto c : cases)
        EXPECT_EQ(binLevelScaleChanged(c.text, kDot), c.color) << c.text;
}

} // namespace
} // namespace selvane
