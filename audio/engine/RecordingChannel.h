#pragma once

#include <cstdint>
#include <vector>

#include "RecordingBuffer.h"
#include "SpectrumTransform.h"

namespace selvane::engine {

// The audio side of the recording channel: the engine's buffer and what the
// program asks of it (bytes waiting, spectra, levels). It knows nothing of
// the sound server, which only writes into buffer().
//
// Program thread, except buffer().write(), which is the sound server thread's.
class RecordingChannel {
public:
    explicit RecordingChannel(uint32_t rate);

    uint32_t rate() const { return rate_; }
    RecordingBuffer &buffer() { return buffer_; }
    uint32_t bufferBytes() const;
    // Bytes of audio the buffer overwrote before they were taken.
    uint32_t droppedBytes() const;

    // Bytes of audio waiting to be taken.
    uint32_t bytesWaiting() const;

    // Takes up to `bytes` bytes of the oldest waiting audio, whole samples
    // only, into `out`; returns the bytes taken.
    uint32_t takeBytes(int16_t *out, uint32_t bytes);

    // Takes the next kTransformSamples samples and writes their
    // kMagnitudeCells magnitudes into `magnitudes`. Takes nothing and returns
    // false while fewer samples wait.
    bool takeSpectrum(float *magnitudes);

    // Writes the magnitudes of the quarter-rate transform
    // (SpectrumTransform::computeQuarterRate) of the audio that ends
    // `quarters` quarters of a transform before the audio taken so far
    // ends, from audio already taken, cells beyond its band 0; takes
    // nothing. False when the buffer no longer holds it.
    bool spectrumBefore(int quarters, float *magnitudes);

    // Largest absolute sample of the newest `samples` samples (fewer when
    // fewer were recorded), 0..1; 0 before anything was recorded. Takes nothing.
    float peakOfNewest(size_t samples);

private:
    uint32_t rate_;
    RecordingBuffer buffer_;
    SpectrumTransform transform_;
    std::vector<int16_t> scratch_; // samples on their way out of the buffer
};

} // namespace selvane::engine
