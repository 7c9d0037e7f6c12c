#include "ReferenceSearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace selvane {
namespace {

constexpr float kBinWidth44100 = 2.6914861f; // 44,100 / 16385

TEST(NoteTable, TellingEntries)
{
    const NoteTable table = buildNoteTable();
    const struct { int k; float hz; } cases[] = {
        {0, 82.40689f}, {1, 87.30706f}, {5, 110.0f}, {29, 440.0f}, {60, 2637.0205f},
        {62, 2959.9553f}};
    for (auto [k, hz] : cases)
        EXPECT_EQ(table[k], hz) << "entry " << k;
}

TEST(BinWidth, IsRateOverCellCountAsFloat)
{
    EXPECT_EQ(static_cast<float>(44100.0 / 16385), kBinWidth44100);
}

std::vector<float> visitedReferences()
{
    std::vector<float> refs;
    for (float ref = kSweepStart; ref <= kSweepEnd; ref = nextReference(ref))
        refs.push_back(ref);
    return refs;
}

TEST(Sweep, VisitsExactly240References)
{
    const std::vector<float> refs = visitedReferences();
    ASSERT_EQ(refs.size(), 240u);
    const struct { int n; float ref; } cases[] = {
        {0, 424.0f},          {1, 424.1000061f},   {59, 429.9003601f},
        {60, 430.0003662f},   {80, 432.0004883f},  {109, 434.9006653f},
        {110, 435.0006714f},  {160, 440.0009766f}, {239, 447.9014587f}};
    for (auto [n, ref] : cases)
        EXPECT_EQ(refs[n], ref) << "n = " << n;
    for (size_t n = 0; n < refs.size(); ++n) {
        EXPECT_EQ(refs[n], 424.0 + n * 0.100006103515625) << "n = " << n;
        EXPECT_NE(refs[n], 440.0f);
        EXPECT_NE(refs[n], 448.0f);
    }
    EXPECT_EQ(nextReference(refs.back()), 448.0014648f);
}

struct SearchCase {
    const char *name;
    std::vector<std::pair<int, float>> energy; // cell, value
    float expected;
    bool verdict;
};

// Names the case in ctest's list, where raw bytes would change between runs.
void PrintTo(const SearchCase &c, std::ostream *out)
{
    *out << c.name;
}

class Search : public testing::TestWithParam<SearchCase> {};

TEST_P(Search, FindsReference)
{
    const SearchCase &c = GetParam();
    SpectrumCells sum{};
    for (auto [cell, value] : c.energy)
        sum[cell] = value;
    const float found = searchReference(buildNoteTable(), sum, kBinWidth44100);
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(is432(found), c.verdict);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Search,
    testing::Values(SearchCase{"AllZero", {}, 440.0f, false},
                    SearchCase{"Cell160Alone", {{160, 1.0f}}, 433.3005676f, true},
                    SearchCase{"Cell163Alone", {{163, 1.0f}}, 441.4010620f, false},
                    SearchCase{"Cells160And163Equal", {{160, 1.0f}, {163, 1.0f}},
                               441.4010620f, false},
                    SearchCase{"Cell10BelowEveryNote", {{10, 5.0f}}, 440.0f, false},
                    SearchCase{"LastCellIgnored", {{16384, 9.0f}}, 440.0f, false}),
    [](const auto &info) { return info.param.name; });

// Cell 31 holds F2 (class 0) from 424.0 to 434.0; cell 33 holds F#2 (class 1)
// from 424.0 to 435.2 and F2 again at the top of the sweep. An infinite
// energy makes every pair that reads the cell score the same, so only the
// order of the comparisons decides.
SpectrumCells energyIn(std::initializer_list<std::pair<int, float>> cells)
{
    SpectrumCells sum{};
    for (auto [cell, value] : cells)
        sum[cell] = value;
    return sum;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(Search, TiesKeepTheEarlierPair)
{
    const NoteTable table = buildNoteTable();
    // All pairs reading cell 33 tie; the first, F#2 at 424.0, stands.
    EXPECT_EQ(searchReference(table, energyIn({{33, kInfinity}}), kBinWidth44100), 424.0f);
    // Finite energy instead: the weight grows with the reference, so the last
    // reference reading cell 31 wins.
    EXPECT_EQ(searchReference(table, energyIn({{31, 1.0f}}), kBinWidth44100), 434.0006104f);
}

TEST(Search, LargerSumInLaterClassAtSameReferenceWins)
{
    // At 424.0 class 0 scores first from cell 31, then class 1 beats it from
    // cell 33; nothing later beats that.
    EXPECT_EQ(searchReference(buildNoteTable(), energyIn({{31, 1.0f}, {33, kInfinity}}),
                              kBinWidth44100),
              424.0f);
}

TEST(Search, ZeroOrInvalidBinWidthGivesNoVerdictBasis)
{
    SpectrumCells sum{};
    sum.fill(1.0f);
    for (float width : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(searchReference(buildNoteTable(), sum, width), 440.0f);
}

TEST(Search, TinyBinWidthNeverReadsPastTheLastCell)
{
    // 1,000 Hz audio would put the high notes far past cell 16384.
    SpectrumCells sum{};
    sum.fill(1.0f);
    const float found = searchReference(buildNoteTable(), sum, 1000.0f / 16385);
    EXPECT_GE(found, kSweepStart);
    EXPECT_LE(found, kSweepEnd);
}

TEST(Verdict, Bounds)
{
    const struct { float ref; bool verdict; } cases[] = {
        {430.0003662f, true}, {434.9006653f, true},  {432.0004883f, true},
        {429.9003601f, false}, {435.0006714f, false}, {440.0f, false},
        {430.0f, true},        {434.99997f, true},    {435.0f, false}};
    for (auto [ref, verdict] : cases)
        EXPECT_EQ(is432(ref), verdict) << ref;
}

} // namespace
} // namespace selvane
