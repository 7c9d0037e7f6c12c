#pragma once

#include "AnalysisOptions.h"
#include "AnalysisOutcome.h"
#include "AudioInputs.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace selvane::analysis {

struct BatchCallbacks {
    // Each input's outcome, in input order, whatever order the work finishes in.
    std::function<void(size_t index, const AnalysisOutcome &outcome)> deliver;
    // How many inputs are finished so far; may be empty.
    std::function<void(size_t finished)> progress;
};

// Analyses the inputs on up to `jobs` worker threads (at least one), each
// with its own spectrum transform. Both callbacks run on the calling thread,
// never at the same time.
void analyseBatch(const std::vector<InputFile> &inputs, const AnalysisOptions &options,
                  unsigned jobs, const BatchCallbacks &callbacks);

} // namespace selvane::analysis
