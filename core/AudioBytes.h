#pragma once

#include <cstdint>

namespace selvane {

// The recorded audio: 16-bit signed mono samples at kRecordRate; files are
// resampled to the same rate, so both paths measure the same audio.
constexpr uint32_t kRecordRate = 44100; // Hz
constexpr uint32_t kBytesPerSample = 2;

// Largest byte count secondsToBytes gives: whole samples, and still
// positive when read as a signed 64-bit number.
constexpr uint64_t kMaxByteCount = (UINT64_MAX >> 1) & ~uint64_t{kBytesPerSample - 1};

// Bytes of `seconds` of audio at `rate` Hz, in whole samples (rounded down,
// forgiving a rounding error of a millionth of a sample). NaN and values at
// or below 0 give 0; values too large for the result saturate at
// kMaxByteCount. Defined for every double. The engine and the file analysis
// both count with it, so a length means the same audio on both paths.
uint64_t secondsToBytes(double seconds, uint32_t rate);

} // namespace selvane
