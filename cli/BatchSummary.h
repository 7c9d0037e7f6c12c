#pragma once

#include "AnalysisOutcome.h"

#include <cstddef>
#include <string>

namespace selvane::cli {

// What a batch found, counted as its outcomes arrive, for the line that
// ends a batch at a terminal.
class BatchSummary {
public:
    void add(const analysis::AnalysisOutcome &outcome);

    // "12 files: 3 × 432, 5 × No432, 2 with no steady pitch, 2 failed".
    std::string line() const;

private:
    size_t tuned432_ = 0, other_ = 0, noPitch_ = 0, failed_ = 0;
};

} // namespace selvane::cli
