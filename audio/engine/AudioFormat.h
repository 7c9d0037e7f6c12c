#pragma once

#include "AudioBytes.h"

#include <cstddef>
#include <cstdint>

namespace selvane::engine {

// The recording channel's audio: 16-bit signed mono samples (AudioBytes.h).
constexpr uint32_t kSampleBits = 16;
// Length of the recording ring. Some sources deliver their audio in blocks
// of 2 s (PulseAudio's sine source does, whatever the fragment size asked
// for); the ring holds such a block plus a transform still waiting to be
// taken, with room to spare, so audio taken at the measurement's pace is
// never overwritten unread.
constexpr double kBufferSeconds = 6.0;

// Samples the recording ring holds at `rate` Hz: kBufferSeconds, and never
// fewer than one transform.
size_t bufferSamples(uint32_t rate);

// Samples in `seconds` at `rate` Hz, rounded to the nearest sample and
// clamped to [1, limit]; NaN and values at or below 0 are rejected (0).
size_t secondsToSampleSpan(float seconds, uint32_t rate, size_t limit);

} // namespace selvane::engine
