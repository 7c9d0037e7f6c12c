// What the output's extension makes of each input: WAV, W64 and AIFF hold
// PCM at the input's depth whatever the input's codec (a FLAC or MP3 stream
// inside a WAV is a file nothing reads); an extension that cannot be
// written is refused before any work; channels of no layout keep none
// where the container allows.

#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace selvane;
using namespace selvane::retunetest;
namespace fs = std::filesystem;

namespace {

// WAVE format tags: 1 is integer PCM, 3 is IEEE float, and 0xFFFE is WAVE_FORMAT_EXTENSIBLE.
constexpr int kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// Reads `size` bytes from `at` as little-endian, e.g. FE FF gives 0xFFFE. bytes.at throws if the
// file is too short.
uint32_t littleEndian(const std::string &bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

// A WAV's format tag, and for WAVE_FORMAT_EXTENSIBLE the subformat's tag
// (the first two bytes of its GUID) and channel mask.
struct WavFormat {
    int tag = 0, subformat = 0;
    uint32_t channelMask = 0;
};

// Finds the first "fmt " anywhere in the file; data is the chunk body, past its 4-byte id and
// 4-byte size.
WavFormat wavFormat(const fs::path &path)
{
    const std::string bytes = fileBytes(path);
    const size_t fmt = bytes.find("fmt ");
    if (bytes.compare(0, 4, "RIFF") != 0 || fmt == std::string::npos)
        throw std::runtime_error(path.string() + " is no RIFF WAV");
    const size_t data = fmt + 8;
    WavFormat format;
    format.tag = static_cast<int>(littleEndian(bytes, data, 2));
    if (format.tag == kExtensible) {
        // In an extensible body the 18-byte base format, cbSize and the 2-byte valid-bits field
        // come first, so the mask is at 20 and the subformat GUID at 24.
        format.channelMask = littleEndian(bytes, data + 20, 4);
        format.subformat = static_cast<int>(littleEndian(bytes, data + 24, 2));
    }
    return format;
}

// `encoding` makes the input from a sine with ffmpeg. `wavTag` of 0 skips the fmt check for W64
// and AIFF. `waveModuleReads` is true only where a plain PCM WAV is expected.
struct PcmCase {
    const char *name;
    const char *inputExtension;
    std::vector<std::string> encoding; // ffmpeg's options for the input
    const char *outputExtension;
    const char *codec;    // in the output
    int wavTag;           // the fmt chunk's tag (WAV only)
    bool waveModuleReads; // Python's wave module reads plain PCM only
};

void PrintTo(const PcmCase &c, std::ostream *out)
{
    *out << c.name;
}

class PcmOutputs : public testing::TestWithParam<PcmCase> {};

TEST_P(PcmOutputs, HoldPcmAtTheInputsDepthThatOtherProgramsRead)
{
    const PcmCase &c = GetParam();
    testaudio::TempFolder folder;
    const auto input = folder / (std::string("in.") + c.inputExtension);
    // A 2-second 438.5 Hz sine, converted to the case's input codec and container.
    testaudio::convertWithFfmpeg(writeSine(folder / "sine.wav", 438.5, 2.0), input, c.encoding);
    const auto output = folder / (std::string("out.") + c.outputExtension);

    const auto run =
        runRetune({"--resample", "--from", "438.5", "-o", output.string(), input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ((*audioStreamIn(probe(output)))["codec_name"], c.codec);
    if (c.wavTag != 0) {
        const WavFormat format = wavFormat(output);
        EXPECT_EQ(format.tag, c.wavTag);
        if (format.tag == kExtensible) {
            // Float codecs are named pcm_f..., so pcm_f32le expects subformat 3 and pcm_s24le
            // expects 1.
            EXPECT_EQ(format.subformat, std::string(c.codec).find("pcm_f") == 0 ? kFloat : kPcm);
        }
    }
    // sox must open and read the whole output; "-n stat" discards the audio and only reports on
    // it.
    const auto sox = testaudio::runProgram({SELVANE_SOX, output.string(), "-n", "stat"});
    EXPECT_EQ(sox.status, 0) << sox.err;
    if (c.waveModuleReads) {
        const auto python = testaudio::runProgram(
            {SELVANE_PYTHON, "-c", "import sys, wave; print(wave.open(sys.argv[1]).getnframes())",
             output.string()});
        EXPECT_EQ(python.status, 0) << python.err;
    }
    // 438.5 Hz given as the tuning must come out within a tenth of a cent of 432 Hz.
    EXPECT_NEAR(centsFrom(432.0, sineFrequency(output)), 0.0, 0.1);
}

// 24-bit FLAC: ffmpeg stores it in 32-bit samples with 24 bits marked as used.
const std::vector<std::string> kFlac24 = {
    "-c:a", "flac", "-sample_fmt", "s32", "-bits_per_raw_sample", "24"};
const std::vector<std::string> kFloat32 = {"-c:a", "pcm_f32le"};

// 16-bit WAV output is plain PCM that Python's wave module reads. 24-bit and float outputs use the
// extensible tag, which that module does not read.
INSTANTIATE_TEST_SUITE_P(
    Formats, PcmOutputs,
    testing::Values(
        PcmCase{"FlacToWav", "flac", {"-c:a", "flac"}, "wav", "pcm_s16le", kPcm, true},
        PcmCase{"Flac24ToWav", "flac", kFlac24, "wav", "pcm_s24le", kExtensible, false},
        PcmCase{"Mp3ToWav", "mp3", {"-c:a", "libmp3lame"}, "wav", "pcm_s16le", kPcm, true},
        PcmCase{"AacToWav", "m4a", {"-c:a", "aac"}, "wav", "pcm_s16le", kPcm, true},
        PcmCase{"VorbisToWav", "ogg", {"-c:a", "libvorbis"}, "wav", "pcm_s16le", kPcm, true},
        PcmCase{"OpusToWav", "opus", {"-c:a", "libopus"}, "wav", "pcm_s16le", kPcm, true},
        PcmCase{"FloatWavStaysFloat", "wav", kFloat32, "wav", "pcm_f32le", kExtensible, false},
        PcmCase{"FlacToW64", "flac", {"-c:a", "flac"}, "w64", "pcm_s16le", 0, false},
        PcmCase{"Mp3ToW64", "mp3", {"-c:a", "libmp3lame"}, "w64", "pcm_s16le", 0, false},
        PcmCase{"Flac24ToAiff", "flac", kFlac24, "aiff", "pcm_s24be", 0, false},
        PcmCase{"FloatWavToAif", "wav", kFloat32, "aif", "pcm_f32be", 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

// `bits` of 0 leaves the bit depth unchecked.
struct CodecCase {
    const char *inputExtension;
    std::vector<std::string> encoding; // ffmpeg's options for the input
    const char *outputExtension;
    const char *codec; // in the output
    int bits = 0;      // its bits per sample, where they matter
};

void PrintTo(const CodecCase &c, std::ostream *out)
{
    *out << c.inputExtension << " -> " << c.outputExtension;
}

class OutputCodecs : public testing::TestWithParam<CodecCase> {};

// The input's codec where the container takes it, else the container's own.
TEST_P(OutputCodecs, FollowTheExtensionAndTheInput)
{
    const CodecCase &c = GetParam();
    testaudio::TempFolder folder;
    const auto input = folder / (std::string("in.") + c.inputExtension);
    testaudio::convertWithFfmpeg(writeSine(folder / "sine.wav", 438.5, 1.5), input, c.encoding);
    const auto output = folder / (std::string("out.") + c.outputExtension);
    const auto run =
        runRetune({"--resample", "--from", "438.5", "-o", output.string(), input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json probed = probe(output);
    EXPECT_EQ((*audioStreamIn(probed))["codec_name"], c.codec);
    // ffprobe's JSON gives bits_per_raw_sample as a string, hence the comparison with
    // std::to_string.
    if (c.bits != 0) {
        EXPECT_EQ((*audioStreamIn(probed))["bits_per_raw_sample"], std::to_string(c.bits));
    }
    EXPECT_NEAR(centsFrom(432.0, sineFrequency(output)), 0.0, 0.1);
}

// Float input keeps 24 bits in FLAC, which has no float.
INSTANTIATE_TEST_SUITE_P(
    Formats, OutputCodecs,
    testing::Values(CodecCase{"flac", {"-c:a", "flac"}, "m4a", "aac"},
                    CodecCase{"m4a", {"-c:a", "alac"}, "m4a", "alac"},
                    CodecCase{"opus", {"-c:a", "libopus"}, "ogg", "opus"},
                    CodecCase{"flac", {"-c:a", "flac"}, "oga", "flac"},
                    CodecCase{"mp3", {"-c:a", "libmp3lame"}, "ogg", "vorbis"},
                    CodecCase{"mp3", {"-c:a", "libmp3lame"}, "mka", "mp3"},
                    CodecCase{"wav", {"-c:a", "pcm_s24le"}, "mka", "pcm_s24le"},
                    CodecCase{"wav", kFloat32, "flac", "flac", 24},
                    CodecCase{"flac", kFlac24, "mka", "flac", 24},
                    CodecCase{"wav", kFloat32, "wv", "wavpack"},
                    CodecCase{"ogg", {"-c:a", "libvorbis"}, "webm", "vorbis"},
                    CodecCase{"flac", {"-c:a", "flac"}, "webm", "opus"},
                    CodecCase{"flac", {"-c:a", "flac"}, "wv", "wavpack"},
                    CodecCase{"flac", {"-c:a", "flac"}, "wma", "wmav2"},
                    CodecCase{"mp3", {"-c:a", "libmp3lame"}, "aac", "aac"}),
    [](const auto &info) {
        // gtest names may hold only letters, digits and underscores, so "_to_" joins the two
        // extensions rather than "->". Each pair here is unique.
        return std::string(info.param.inputExtension) + "_to_" + info.param.outputExtension;
    });

TEST(OutputFormats, UnwritableExtensionIsRefusedBeforeAnyWork)
{
    testaudio::TempFolder folder;
    // Noise: measuring it would fail as "no reliable tuning".
    const auto input = writeNoise(folder / "noise.wav", 2.0);

    // Refused alike: an extension not on the list, an unknown one, none at all, and an unknown one
    // in capitals.
    for (const char *name : {"out.ape", "out.xyz", "out", "out.APE"}) {
        SCOPED_TRACE(name);
        const auto run = runRetune({"-o", (folder / name).string(), input.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("noise.wav: unknown output format: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("can be flac, mp3, ogg, oga, opus, m4a, mp4, aac, mka, mkv, webm, "
                               "wv, wma, wav, w64, aiff, aif"),
                  std::string::npos)
            << run.err;
        // Nothing was written for any refused name, not even a temporary.
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"noise.wav"});
    }
    // --from 440 avoids measuring the noise. The run succeeds, so "FLAC" in capitals is matched as
    // flac.
    const auto upper =
        runRetune({"--from", "440", "-o", (folder / "OUT.FLAC").string(), input.string()});
    EXPECT_EQ(upper.status, 0) << upper.err;
    EXPECT_EQ((*audioStreamIn(probe(folder / "OUT.FLAC")))["codec_name"], "flac");
}

TEST(OutputFormats, TooManyChannelsForTheEncoderAreRefusedBeforeMeasuring)
{
    testaudio::TempFolder folder;
    // Six channels of noise and no --from. Had measuring come first, the error would be about the
    // tuning, not the encoder.
    const auto input = writeNoise(folder / "six.wav", 1.0, 6);
    const auto run = runRetune({"-o", (folder / "out.mp3").string(), input.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("six.wav: unknown output format: the libmp3lame encoder does not take 6 "
                           "channels"),
              std::string::npos)
        << run.err;
}

struct LayoutCase {
    const char *extension;
    const char *layout; // ffprobe's name; empty: none
    bool noted;         // a note says which layout was taken
};

void PrintTo(const LayoutCase &c, std::ostream *out)
{
    *out << c.extension;
}

class UnknownLayout : public testing::TestWithParam<LayoutCase> {};

// Six channels in a plain PCM WAV, which has no channel mask: their order
// is unknown, and a 5.1 mask in the output would claim one.
TEST_P(UnknownLayout, StaysUnknownWhereTheContainerAllows)
{
    const LayoutCase &c = GetParam();
    testaudio::TempFolder folder;
    // A six-channel sine in plain PCM WAV, which has no channel mask; the assertion below confirms
    // that.
    const auto input = writeSine(folder / "six.wav", 438.5, 2.0, 6);
    ASSERT_EQ(wavFormat(input).tag, kPcm);
    const auto output = folder / (std::string("out.") + c.extension);

    const auto run =
        runRetune({"--resample", "--from", "438.5", "-o", output.string(), input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json probed = probe(output);
    const nlohmann::json &stream = *audioStreamIn(probed);
    EXPECT_EQ(stream["channels"], 6);
    // A missing channel_layout reads as empty; ffprobe's "unknown" is counted as none as well.
    const std::string layout = stream.value("channel_layout", "");
    EXPECT_EQ(layout == "unknown" ? "" : layout, c.layout);
    // The note is expected only where the container forced a layout onto the channels.
    const bool noted =
        run.err.find("six.wav: note: the input's 6 channels have no layout") != std::string::npos;
    EXPECT_EQ(noted, c.noted) << run.err;
    if (std::string(c.extension) == "wav") {
        EXPECT_EQ(wavFormat(output).tag, kPcm); // no channel mask
    }
}

// WAV, W64 and AIFF keep the channels without a layout. FLAC, Ogg and M4A get 5.1, and a note says
// so.
INSTANTIATE_TEST_SUITE_P(Containers, UnknownLayout,
                         testing::Values(LayoutCase{"wav", "", false}, LayoutCase{"w64", "", false},
                                         LayoutCase{"aiff", "", false},
                                         LayoutCase{"flac", "5.1", true},
                                         LayoutCase{"ogg", "5.1", true},
                                         LayoutCase{"m4a", "5.1", true}),
                         [](const auto &info) { return std::string(info.param.extension); });

} // namespace
