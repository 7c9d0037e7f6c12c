#pragma once

#include "TuningEstimate.h"

#include <array>
#include <vector>

namespace selvane {

// The tuning of one stretch of the audio, for a timeline.
struct TuningStretch {
    double startSeconds = 0.0; // s from the start of the audio analysed
    double endSeconds = 0.0;
    TuningEstimate tuning;     // not reliable where the stretch holds no steady pitch
};

constexpr int kDeviationBins = 100;           // 1-cent bins
constexpr double kLowestDeviationCents = -50; // bin 0 covers [-50, -49) cents

// What a picture of the tuning shows: where the steady pitches sit on the
// 440 Hz grid and how the tuning moves over time.
struct TuningDetails {
    TuningEstimate overall;
    // Energy of the steady pitches by their deviation from the nearest note
    // of the 440 Hz grid: bin i covers [-50 + i, -49 + i) cents.
    std::array<double, kDeviationBins> deviationHistogram{};
    double secondsAnalysed = 0.0;
    // Consecutive stretches of 10 s, each starting 5 s after the one
    // before; audio shorter than one stretch gets one stretch of its length.
    std::vector<TuningStretch> timeline;
};

} // namespace selvane
