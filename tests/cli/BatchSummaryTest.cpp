#include "BatchSummary.h"

#include <gtest/gtest.h>

namespace selvane::cli {
namespace {

analysis::AnalysisOutcome analysed(bool reliable, double a4Hz, bool noSignal = false)
{
    analysis::Analysis result;
    result.tuning.reliable = reliable;
    result.tuning.a4Hz = a4Hz;
    result.tuning.noSignal = noSignal;
    result.verdict432 = isTuned432(result.tuning);
    return result;
}

// Every outcome counts once: by its verdict when its tuning is reliable,
// as having no steady pitch (silence included) when not, or as failed.
TEST(BatchSummary, CountsEachOutcomeOnce)
{
    BatchSummary summary;
    EXPECT_EQ(summary.line(), "0 files: 0 × 432, 0 × No432, 0 with no steady pitch, 0 failed");
    summary.add(analysed(true, 432.1));
    EXPECT_EQ(summary.line(), "1 file: 1 × 432, 0 × No432, 0 with no steady pitch, 0 failed");
    summary.add(analysed(true, 440.0));
    summary.add(analysed(true, 429.9));
    summary.add(analysed(false, 432.0));
    summary.add(analysed(false, 0.0, true));
    summary.add(analysis::Failure{analysis::FailureReason::NotAudio, ""});
    EXPECT_EQ(summary.line(), "6 files: 1 × 432, 2 × No432, 2 with no steady pitch, 1 failed");
}

} // namespace
} // namespace selvane::cli
