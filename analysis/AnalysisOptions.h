#pragma once

#include <optional>

namespace selvane::analysis {

struct AnalysisOptions {
    double offsetSeconds = 0.0; // audio skipped at the start, s (>= 0)
    // Analyse only the start, as a live measurement of this length would
    // (> 0, a float like the window's length field); the whole stream when empty.
    std::optional<float> captureSeconds;
};

} // namespace selvane::analysis
