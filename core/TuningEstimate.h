#pragma once

namespace selvane {

// The tuning of a piece of audio: where its A4 lies, measured finer than
// the reference search's 0.1 Hz steps, and how sure the measurement is.
struct TuningEstimate {
    bool reliable = false;   // false: no steady pitch; a4Hz and cents claim nothing
    double a4Hz = 0.0;       // Hz, in [424, 449.2) when reliable
    double cents = 0.0;      // from A4 = 440 Hz, negative below
    double confidence = 0.0; // 0..1: how well the audio's pitches agree on one tuning
};

} // namespace selvane
