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
