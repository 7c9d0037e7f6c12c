/*
 * Checks secondsToBytes at 44,100 Hz: 20 s becomes 882,000 samples and 1,764,000 bytes, two per
 * sample. Zero, negative, NaN and less than one sample give 0, while infinity and values too large
 * give kMaxByteCount.
 */
#include "AudioBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace selvane {
namespace {

TEST(AudioBytes, SecondsToBytesCountsWholeSamplesAndSaturates)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        uint64_t bytes;
    };
    const Case cases[] = {
        {20.0, 1'764'000},
        {2.5, 220'500},
        {0.1, 8'820},
        {0.7, 61'740},               // 0.7 × 44100 is 30869.999… in binary
        {1.0 / 44100 * 0.6, 0},      // less than one sample
        {0.0, 0},
        {-0.0, 0},
        {-5.0, 0},
        {std::nan(""), 0},
        {-kInf, 0},
        {kInf, kMaxByteCount},
        {1e300, kMaxByteCount},
        {std::numeric_limits<double>::max(), kMaxByteCount},
        {1e14, 8'820'000'000'000'000'000}, // large but representable
    };
    for (const Case &c : cases)
        EXPECT_EQ(secondsToBytes(c.seconds, 44100), c.bytes) << c.seconds << " s";
    // The cap stays even, a whole number of samples, and fits a signed 64-bit count.
    EXPECT_EQ(kMaxByteCount % 2, 0u);
    EXPECT_LE(kMaxByteCount, uint64_t(std::numeric_limits<int64_t>::max()));
}

} // namespace
} // namespace selvane
