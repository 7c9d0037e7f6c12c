#pragma once

#include "AnalysisOptions.h"
#include "AnalysisOutcome.h"
#include "AudioInputs.h"

#include <cstddef>
#include <functional>
#include <stop_token>
#include <vector>

namespace selvane::analysis {

// How far a batch has come.
struct BatchProgress {
    size_t finished = 0;  // inputs whose outcome is in
    double fraction = 0.0; // of the whole batch, 0..1: a finished input counts 1,
                           // one under way its share of audio decoded
    size_t current = 0;   // the earliest input still under way (the one the
                          // output waits for); the input count when none is
};

struct BatchCallbacks {
    // Each input's outcome, in input order, whatever order the work finishes in.
    std::function<void(size_t index, const AnalysisOutcome &outcome)> deliver;
    // Where the batch stands: after each finished input and, while inputs
    // are under way, about ten times a second. May be empty.
    std::function<void(const BatchProgress &progress)> progress;
};

// Analyses the inputs on up to `jobs` worker threads (at least one), each
// with its own spectrum transform. Both callbacks run on the calling thread,
// never at the same time. Once `stop` is requested, inputs under way and
// those not started yet end as FailureReason::Cancelled (and are delivered).
void analyseBatch(const std::vector<InputFile> &inputs, const AnalysisOptions &options,
                  unsigned jobs, const BatchCallbacks &callbacks, std::stop_token stop = {});

} // namespace selvane::analysis
