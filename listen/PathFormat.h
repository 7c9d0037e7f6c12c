#pragma once

#include <pulse/channelmap.h>
#include <pulse/sample.h>

#include <string>

namespace selvane::listen {

// The most the shift is given to do: stereo, 96 kHz. An output with more
// channels or a higher rate is listened to in stereo, at 48 kHz when the
// rate is too high: the sound server mixes down and up and resamples, and
// the shift keeps up (eight channels at 192 kHz would take it 16 times the
// work of stereo at 48 kHz, more than a core).
constexpr unsigned kMostPathChannels = 2;
constexpr uint32_t kHighestPathRate = 96000; // Hz
constexpr uint32_t kReducedPathRate = 48000; // Hz

struct PathFormat {
    pa_sample_spec sampleFormat; // float samples
    pa_channel_map channels;
    std::string note; // empty, or how the output's format was reduced, for the listener
};

PathFormat pathFormatFor(const pa_sample_spec &sampleFormat, const pa_channel_map &channels);

} // namespace selvane::listen
