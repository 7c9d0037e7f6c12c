#pragma once

#include "AnalysisOptions.h"
#include "AnalysisOutcome.h"
#include "AudioInputs.h"
#include "OrderedBatch.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace selvane::analysis {

using BatchCallbacks = OrderedCallbacks<AnalysisOutcome>;

// Analyses the inputs on up to `jobs` worker threads (at least one), each
// with its own spectrum transform. Both callbacks run on the calling thread,
// never at the same time.
void analyseBatch(const std::vector<InputFile> &inputs, const AnalysisOptions &options,
                  unsigned jobs, const BatchCallbacks &callbacks);

} // namespace selvane::analysis
