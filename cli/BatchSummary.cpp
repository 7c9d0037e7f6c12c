/*
 * Sorts each outcome into one of four counts, which line adds up and prints.
 */
#include "BatchSummary.h"

namespace selvane::cli {

void BatchSummary::add(const analysis::AnalysisOutcome &outcome)
{
    const auto *result = std::get_if<analysis::Analysis>(&outcome);
    // Any outcome that is not an Analysis counts as failed, and an unreliable tuning is never
    // counted by its verdict.
    if (!result)
        ++failed_;
    else if (!result->tuning.reliable)
        ++noPitch_; // silence too: no verdict of 432 either way
    else
        ++(result->verdict432 ? tuned432_ : other_);
}

std::string BatchSummary::line() const
{
    const size_t files = tuned432_ + other_ + noPitch_ + failed_;
    return std::to_string(files) + (files == 1 ? " file: " : " files: ") + std::to_string(tuned432_) +
           " × 432, " + std::to_string(other_) + " × No432, " + std::to_string(noPitch_) +
           " with no steady pitch, " + std::to_string(failed_) + " failed";
}

} // namespace selvane::cli
