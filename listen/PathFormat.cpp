/*
 * Picks the float format the shift listens to an output in: the output's own channels and rate
 * while they stay within stereo and kHighestPathRate, otherwise stereo, kReducedPathRate or both,
 * plus a note for the listener naming both formats.
 */
#include "PathFormat.h"

namespace selvane::listen {

PathFormat pathFormatFor(const pa_sample_spec &sampleFormat, const pa_channel_map &channels)
{
    PathFormat format{sampleFormat, channels, {}};
    format.sampleFormat.format = PA_SAMPLE_FLOAT32NE;
    // Example: 6 channels at 192000 Hz become stereo at 48000 Hz, noted as "the output has 6
    // channels at 192000 Hz; listening in stereo at 48000 Hz"; 96000 Hz itself is kept.
    const bool tooManyChannels = sampleFormat.channels > kMostPathChannels;
    const bool tooFast = sampleFormat.rate > kHighestPathRate;
    if (!tooManyChannels && !tooFast)
        return format;
    if (tooManyChannels) {
        format.sampleFormat.channels = kMostPathChannels;
        pa_channel_map_init_stereo(&format.channels);
    }
    if (tooFast)
        format.sampleFormat.rate = kReducedPathRate;
    const std::string count = std::to_string(sampleFormat.channels);
    format.note = "the output has " + count +
                  (sampleFormat.channels == 1 ? " channel" : " channels") + " at " +
                  std::to_string(sampleFormat.rate) + " Hz; listening in " +
                  (format.sampleFormat.channels == 1 ? "mono" : "stereo") + " at " +
                  std::to_string(format.sampleFormat.rate) + " Hz";
    return format;
}

} // namespace selvane::listen
