// How far one file's retuning has come: the job's share rises through its
// stages (measuring, writing, checking) to the whole, whatever the method.

#include "RetuneJob.h"
#include "RetuneTestSupport.h"

#include "MusicSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace selvane;
using namespace selvane::retunetest;

namespace {

// fromHz left empty makes the job measure the tuning first, which adds a measuring stage to the
// reported shares; dryRun is passed to the request as given.
struct ProgressCase {
    const char *name;
    retune::RetuneMethod method;
    std::optional<double> fromHz; // measured when empty
    bool dryRun;
};

void PrintTo(const ProgressCase &c, std::ostream *out)
{
    *out << c.name;
}

class RetuneProgress : public ::testing::TestWithParam<ProgressCase> {};

// Runs retuneFile in this process on a 6 s mono piano piece tuned to 438.5 Hz, and collects every
// share the progress callback reports.
TEST_P(RetuneProgress, TheSharesRiseToTheWhole)
{
    const ProgressCase &c = GetParam();
    testaudio::TempFolder folder;
    const auto input = folder / "piece.wav";
    testaudio::writeWav(input, selvane::testing::pianoPiece(438.5, 6.0, 1.0), 44100, 1);

    std::vector<double> shares;
    retune::RetuneRequest request;
    request.input = input;
    request.output = folder / "piece.432.wav";
    request.fromHz = c.fromHz;
    request.method = c.method;
    request.dryRun = c.dryRun;
    // Each report is appended in the order it arrives, so the sorted check below tests that the
    // shares never go back.
    request.progress = [&](double share) { shares.push_back(share); };
    SpectrumTransform transform;
    const auto outcome = retune::retuneFile(request, transform);
    // On failure, prints the reason keyword instead of the variant.
    ASSERT_TRUE(std::holds_alternative<retune::RetuneResult>(outcome))
        << retune::reasonKeyword(std::get<retune::RetuneFailure>(outcome).reason);

    // More than ten reports, all within 0..1, and the last above 0.99, so the shares end at the
    // whole and rise in steps rather than in one jump.
    ASSERT_GT(shares.size(), 10u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GE(shares.front(), 0.0);
    EXPECT_LE(shares.back(), 1.0);
    EXPECT_GT(shares.back(), 0.99);
    // Halfway reports come while the work is under way, not all at the end.
    EXPECT_TRUE(std::any_of(shares.begin(), shares.end(),
                            [](double share) { return share > 0.2 && share < 0.8; }));
}

// Covers measured and given tunings for both methods, plus a dry run.
INSTANTIATE_TEST_SUITE_P(
    Jobs, RetuneProgress,
    ::testing::Values(ProgressCase{"MeasuredKeepTempo", retune::RetuneMethod::KeepTempo, {}, false},
                      ProgressCase{"GivenResample", retune::RetuneMethod::Resample, 438.5, false},
                      ProgressCase{"MeasuredResample", retune::RetuneMethod::Resample, {}, false},
                      ProgressCase{"DryRun", retune::RetuneMethod::KeepTempo, {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
