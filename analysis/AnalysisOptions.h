#pragma once

#include <optional>

namespace selvane::analysis {

struct AnalysisOptions {
    double offsetSeconds = 0.0; // audio skipped at the start, s (>= 0)
    // Analyse only the start, as a live measurement of this length would
    // (> 0, a float like the window's length field); the whole stream when empty.
    std::optional<float> captureSeconds;
    // The tuning's deviations and timeline (TuningDetails) besides its
    // estimate; without them the end of a long input's analysis, which
    // nothing can stop, takes about half the time.
    bool tuningDetails = true;
};

} // namespace selvane::analysis
