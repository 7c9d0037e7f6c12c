#pragma once

#include "AnalysisOptions.h"
#include "AnalysisOutcome.h"
#include "AudioInputs.h"
#include "OrderedBatch.h"

#include <stop_token>
#include <vector>

namespace selvane::analysis {

// BatchProgress::fraction counts an input under way by its share of audio
// decoded.
using BatchCallbacks = OrderedCallbacks<AnalysisOutcome>;

// Analyses the inputs on up to `jobs` worker threads (at least one), each
// with its own spectrum transform. Both callbacks run on the calling thread,
// never at the same time. Once `stop` is requested, inputs under way and
// those not started yet end as FailureReason::Cancelled (and are delivered).
void analyseBatch(const std::vector<InputFile> &inputs, const AnalysisOptions &options,
                  unsigned jobs, const BatchCallbacks &callbacks, std::stop_token stop = {});

} // namespace selvane::analysis
