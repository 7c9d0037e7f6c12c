#pragma once

#include <functional>

namespace selvane::analysis {

// How far the analysis of one input has come.
struct DecodeProgress {
    double secondsDecoded = 0.0;  // s of the input's audio decoded so far, from its start
    double secondsExpected = 0.0; // s it will decode in all (the offset and a capture
                                  // length counted in); 0 when the input does not tell
};

// Called on the analysing thread after each decoded block; returns false to
// cancel the analysis, which then ends as FailureReason::Cancelled. Keep it
// cheap: it runs hundreds of times per second of decoding.
using ProgressReport = std::function<bool(const DecodeProgress &progress)>;

} // namespace selvane::analysis
