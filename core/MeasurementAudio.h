#pragma once

#include "ChannelDataCodes.h"

#include <cstdint>

namespace selvane {

// The engine operations the measurement tick uses. The program's engine
// binding implements them; unit tests script them.
class MeasurementAudio {
public:
    virtual ~MeasurementAudio() = default;

    // length 0: the bytes waiting in the channel's buffer (0xFFFFFFFF on
    // failure). length kSpectrumRequest: takes 32,768 samples and writes 16,384
    // magnitudes into buffer; returns the bytes taken (0 = none).
    virtual uint32_t channelGetData(uint32_t handle, void *buffer, uint32_t length) = 0;

    // The byte count of `seconds` of the channel's audio.
    virtual uint64_t channelSeconds2Bytes(uint32_t handle, double seconds) = 0;
};

// Request code for one 32,768-sample magnitude spectrum.
constexpr uint32_t kSpectrumRequest = ENGINE_DATA_SPECTRUM;

// Request code for the spectrum of the transform that ends `quarters` (1..3)
// quarters of a transform before the audio taken so far ends: a transform
// overlapping those taken, from audio the engine still holds; it takes
// nothing and returns the bytes it covers (0 = no longer held).
constexpr uint32_t spectrumBeforeRequest(int quarters)
{
    return ENGINE_DATA_SPECTRUM_BEFORE(quarters);
}

} // namespace selvane
