#pragma once

#include <cstddef>
#include <cstdint>

namespace selvane::engine {

// The recording channel's audio: 16-bit signed mono samples.
constexpr uint32_t kBytesPerSample = 2;
constexpr uint32_t kSampleBits = 16;
constexpr double kBufferSeconds = 2.0; // length of the recording ring

// Samples the recording ring holds at `rate` Hz: two seconds, and never
// fewer than one transform.
size_t bufferSamples(uint32_t rate);

// Bytes of `seconds` of audio at `rate` Hz, in whole samples (rounded down,
// forgiving a rounding error of a millionth of a sample). NaN and values
// at or below 0 give 0; values too large for the result saturate at
// kMaxByteCount. Defined for every double.
uint64_t secondsToBytes(double seconds, uint32_t rate);

// Largest byte count secondsToBytes gives: whole samples, and still
// positive when read as a signed 64-bit number.
constexpr uint64_t kMaxByteCount = (UINT64_MAX >> 1) & ~uint64_t{kBytesPerSample - 1};

// Samples in `seconds` at `rate` Hz, rounded to the nearest sample and
// clamped to [1, limit]; NaN and values at or below 0 are rejected (0).
size_t secondsToSampleSpan(float seconds, uint32_t rate, size_t limit);

} // namespace selvane::engine
