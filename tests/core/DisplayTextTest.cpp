/*
 * Checks the two display formatters, percentText and referenceText, which take the decimal
 * separator as a string.
 */
#include "DisplayText.h"

#include <gtest/gtest.h>

namespace selvane {
namespace {

TEST(PercentText, TwoDecimalsAndPercentSign)
{
    // Ratios are 65,536-byte transforms over a 1,764,000-byte (20 s) or 88,200-byte (1 s) target;
    // 27 transforms pass 100%.
    const struct { double ratio; const char *text; } cases[] = {
        {65536.0 / 1764000, "3.72%"},    {26 * 65536.0 / 1764000, "96.60%"},
        {27 * 65536.0 / 1764000, "100.31%"}, {65536.0 / 88200, "74.30%"},
        {131072.0 / 88200, "148.61%"},   {0.0, "0.00%"}};
    for (auto [ratio, text] : cases)
        EXPECT_EQ(percentText(ratio, "."), text);
}

TEST(ReferenceText, SevenSignificantDigits)
{
    // Seven significant digits with trailing zeros dropped: 440.0009766 rounds to 440.0010 and
    // shows as 440.001.
    const struct { float ref; const char *text; } cases[] = {
        {424.0f, "424"},           {424.1000061f, "424.1"},    {430.0003662f, "430.0004"},
        {432.0004883f, "432.0005"}, {434.9006653f, "434.9007"}, {440.0009766f, "440.001"},
        {447.9014587f, "447.9015"}, {440.0f, "440"},            {433.3005676f, "433.3006"}};
    for (auto [ref, text] : cases)
        EXPECT_EQ(referenceText(ref, "."), text);
}

TEST(DisplayText, UsesTheLocaleSeparator)
{
    EXPECT_EQ(percentText(65536.0 / 1764000, ","), "3,72%");
    EXPECT_EQ(referenceText(433.3005676f, ","), "433,3006");
    EXPECT_EQ(referenceText(424.0f, ","), "424");
    // The separator may be a multi-byte UTF-8 string.
    EXPECT_EQ(referenceText(441.4010620f, "\u066B"), "441\u066B4011"); // Arabic separator
}

} // namespace
} // namespace selvane
