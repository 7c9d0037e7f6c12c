#pragma once

#include <cstdint>
#include <vector>

namespace selvane::testing {

// 16-bit test audio made in code.

// A sine of `hz` Hz and `amplitude` (1 = full scale), `seconds` long,
// starting at phase 0.
std::vector<int16_t> sineSamples(double hz, double amplitude, double seconds,
                                 uint32_t rate = 44100);

} // namespace selvane::testing

namespace selvane::testing {

// Music-like test audio: the chords A, D and E major in turn, half a second
// each, every note with four harmonics, tuned so that A4 is `a4` Hz.
std::vector<int16_t> chordSequence(double a4, double seconds, uint32_t rate = 44100);

} // namespace selvane::testing
