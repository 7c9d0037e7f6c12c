#include "SpectralPeaks.h"

#include <gtest/gtest.h>

#include <memory>

namespace selvane {
namespace {

constexpr double kCellHz = 44100.0 / 32768;

// Cells all at a faint floor but for one Hann main lobe at a cell centre
// (0.5, 1, 0.5) or between two cells (two equal tops).
std::unique_ptr<SpectrumCells> lobeAt(int cell, bool twoEqualTops)
{
    auto cells = std::make_unique<SpectrumCells>();
    cells->fill(1e-5f);
    (*cells)[cell - 1] = 0.5f;
    (*cells)[cell] = 1.0f;
    (*cells)[cell + 1] = twoEqualTops ? 1.0f : 0.5f;
    if (twoEqualTops)
        (*cells)[cell + 2] = 0.5f;
    return cells;
}

// The search looks at several cells at a time and at the rest one by one:
// a peak is found once, where it is, at every position among them, near the
// band's lower and upper ends as in its middle. Of 3,000 cells heard, cell
// 2802 is the last whose band and ring (as wide again) stay among them.
TEST(SpectralPeaks, FindsOneLobeWhereverItLies)
{
    FramePeaks found;
    const int heard = 3000;
    for (const int start : {40, 1000, 2763})
        for (int cell = start; cell < start + 40; ++cell)
            for (const bool twoEqualTops : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "cell " << cell << (twoEqualTops ? ", two tops" : ""));
                findSpectralPeaks(*lobeAt(cell, twoEqualTops), kCellHz, found, heard);
                ASSERT_EQ(found.peaks.size(), 1u);
                EXPECT_NEAR(found.peaks[0].hz / kCellHz, cell + (twoEqualTops ? 0.5 : 0.0), 1e-6);
            }
}

// Where the band and its ring would leave the cells heard, nothing is found.
TEST(SpectralPeaks, FindsNothingWhoseRingIsNotHeard)
{
    FramePeaks found;
    findSpectralPeaks(*lobeAt(2803, false), kCellHz, found, 3000);
    EXPECT_TRUE(found.peaks.empty());
}

// A cell topped by one three cells away is no peak (every band spans at
// least three cells either side): of the two tops, one peak is found.
TEST(SpectralPeaks, ALouderCellThreeAwayLeavesOnePeak)
{
    FramePeaks found;
    for (const int offset : {-3, 3})
        for (int cell = 1000; cell < 1016; ++cell) {
            SCOPED_TRACE(testing::Message() << "cell " << cell << ", louder at " << offset);
            auto cells = lobeAt(cell, false);
            (*cells)[cell + offset] = 1.001f;
            findSpectralPeaks(*cells, kCellHz, found, 3000);
            EXPECT_EQ(found.peaks.size(), 1u);
        }
}

} // namespace
} // namespace selvane
