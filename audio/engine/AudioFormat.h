#pragma once

#include "AudioBytes.h"

#include <cstddef>
#include <cstdint>

namespace selvane::engine {

// The recording channel's audio: 16-bit signed mono samples (AudioBytes.h).
constexpr uint32_t kSampleBits = 16;
constexpr double kBufferSeconds = 2.0; // length of the recording ring

// Samples the recording ring holds at `rate` Hz: two seconds, and never
// fewer than one transform.
size_t bufferSamples(uint32_t rate);

// Samples in `seconds` at `rate` Hz, rounded to the nearest sample and
// clamped to [1, limit]; NaN and values at or below 0 are rejected (0).
size_t secondsToSampleSpan(float seconds, uint32_t rate, size_t limit);

} // namespace selvane::engine
