#pragma once

#include <optional>

namespace selvane {

// The lowest A4 reported; the estimate is folded into one semitone above it,
// the range the reference search sweeps.
constexpr double kLowestA4 = 424.0; // Hz

// A tuning that moves within the audio: the dominant part's tuning is the
// estimate itself; this says where the other part lies and when it changes.
struct TuningChange {
    double fromA4Hz = 0.0;   // Hz, the tuning before the change
    double toA4Hz = 0.0;     // Hz, the tuning after it
    double atSeconds = 0.0;  // s from the start of the audio analysed
};

// The tuning of a piece of audio: where its A4 lies, measured finer than
// the reference search's 0.1 Hz steps, and how sure the measurement is.
struct TuningEstimate {
    bool reliable = false;   // false: no steady pitch; a4Hz and cents claim nothing
    double a4Hz = 0.0;       // Hz, in [424, 449.2) when reliable
    double cents = 0.0;      // from A4 = 440 Hz, negative below
    double confidence = 0.0; // 0..1: how well the audio's pitches agree on one tuning
    // Cents either side of `cents` within which the true tuning lies with
    // 95 % probability, from the spread of the estimate over stretches of
    // the audio; meaningful when reliable.
    double uncertaintyCents = 0.0;
    bool noSignal = false;   // the audio held nothing but silence
    std::optional<TuningChange> change; // set when the tuning moves within the audio
};

// The verdict the window's badge and the programs' outputs give: "432"
// exactly when a reliable estimate puts A4 from 430 Hz up to (not
// including) 435 Hz.
bool isTuned432(const TuningEstimate &tuning);

// The uncertainty as Hz either side of a4Hz.
double uncertaintyHz(const TuningEstimate &tuning);

} // namespace selvane
