// The format the shift works in, for outputs of every shape.

#include "PathFormat.h"

#include <gtest/gtest.h>

using namespace selvane::listen;

namespace {

// Each case gives an output's channel count and rate, the channel count and rate the path is
// expected to use for it, and the note expected; the note is empty when the output's shape is
// kept.
struct FormatCase {
    uint8_t channels;
    uint32_t rate;
    uint8_t pathChannels;
    uint32_t pathRate;
    const char *note;
};

TEST(PathFormat, ReducesWhatTheShiftCannotKeepUpWith)
{
    // Mono and stereo at 44100, 48000 and 96000 Hz pass unchanged; 6 or 8 channels become stereo,
    // 192000 Hz becomes 48000 Hz, and the note names both the output's shape and the path's.
    for (const FormatCase &c : {
             FormatCase{2, 44100, 2, 44100, ""},
             FormatCase{1, 48000, 1, 48000, ""},
             FormatCase{2, 96000, 2, 96000, ""},
             FormatCase{8, 192000, 2, 48000,
                        "the output has 8 channels at 192000 Hz; listening in stereo at 48000 Hz"},
             FormatCase{6, 48000, 2, 48000,
                        "the output has 6 channels at 48000 Hz; listening in stereo at 48000 Hz"},
             FormatCase{1, 192000, 1, 48000,
                        "the output has 1 channel at 192000 Hz; listening in mono at 48000 Hz"},
         }) {
        // The output is 16-bit, yet the path is expected in 32-bit float: its sample format does
        // not follow the output's.
        const pa_sample_spec output{PA_SAMPLE_S16LE, c.rate, c.channels};
        pa_channel_map channels;
        // A default map for the channel count, so the map handed to pathFormatFor agrees with the
        // sample spec.
        pa_channel_map_init_auto(&channels, c.channels, PA_CHANNEL_MAP_DEFAULT);
        const PathFormat path = pathFormatFor(output, channels);
        EXPECT_EQ(path.sampleFormat.format, PA_SAMPLE_FLOAT32NE);
        EXPECT_EQ(path.sampleFormat.channels, c.pathChannels) << int{c.channels};
        // The returned channel map must shrink along with the sample spec, or the two would
        // disagree.
        EXPECT_EQ(path.channels.channels, c.pathChannels) << int{c.channels};
        EXPECT_EQ(path.sampleFormat.rate, c.pathRate) << c.rate;
        EXPECT_EQ(path.note, c.note);
    }
}

} // namespace
