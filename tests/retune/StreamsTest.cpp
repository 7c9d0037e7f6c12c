// The streams besides the audio's samples: the bit rate of an input whose
// header tells none (Opus), and the picture of a music video, copied as it
// is when the length is kept and refused when it would drift.

#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

using namespace selvane;
using namespace selvane::retunetest;
namespace fs = std::filesystem;

namespace {

// The container's overall bit rate, which ffprobe gives as a string in bits per second; the Opus
// stream itself reports none.
double formatBitRate(const fs::path &path)
{
    return std::stod(probe(path)["format"]["bit_rate"].get<std::string>());
}

// Parameterised by the -b:a value given to ffmpeg's Opus encoder.
class OpusBitRate : public testing::TestWithParam<const char *> {};

// Music-like input (chords with noise): a bare sine leaves the encoder
// nothing to spend bits on.
TEST_P(OpusBitRate, FollowsTheInputsMeasuredRate)
{
    testaudio::TempFolder folder;
    testaudio::ToneSpec tone;
    // Every partial of the four notes goes into one tone, so the chord and the noise end up in one
    // WAV.
    for (double f : {219.25, 276.2, 328.5, 438.5})
        for (const auto &partial : testaudio::harmonicNote(f, 0.12, 6))
            tone.partials.push_back(partial);
    tone.noise = 0.05;
    tone.seconds = 4.0;
    tone.channels = 2;
    const auto wav = folder / "chords.wav";
    testaudio::writeWav(wav, testaudio::makeTone(tone), tone.rate, tone.channels);
    const auto input = folder / "chords.opus";
    testaudio::convertWithFfmpeg(wav, input, {"-c:a", "libopus", "-b:a", GetParam()});
    // The precondition proves the stream really lacks a bit rate, so the program cannot simply
    // copy one from the header.
    ASSERT_FALSE(probe(input)["streams"][0].contains("bit_rate")); // the header tells none

    // --from 438.5 retunes to 432 Hz, and the output is named chords.432.opus beside the input.
    const auto run = runRetune({"--resample", "--from", "438.5", input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const double in = formatBitRate(input), out = formatBitRate(folder / "chords.432.opus");
    // A 10 % band on the ratio: for 128000 bit/s in, anything from 115200 to 140800 bit/s out
    // passes.
    EXPECT_NEAR(out / in, 1.0, 0.1) << in << " bit/s in, " << out << " bit/s out";
}

// The name generator makes each parameter the test's suffix, e.g.
// Rates/OpusBitRate.FollowsTheInputsMeasuredRate/128k.
INSTANTIATE_TEST_SUITE_P(Rates, OpusBitRate, testing::Values("64k", "128k"),
                         [](const auto &info) { return std::string(info.param); });

// A short music video: a test picture over `sound` (a lavfi source), H.264
// and AAC in MP4.
fs::path makeClip(const fs::path &folder, const std::string &sound = "sine=f=438.5:d=3")
{
    // Both lavfi sources last three seconds; the default sound is a 438.5 Hz sine, so the retune
    // has a clear pitch to move.
    const auto clip = folder / "clip.mp4";
    const auto made = testaudio::runProgram({SELVANE_FFMPEG,
                                             "-v",
                                             "error",
                                             "-f",
                                             "lavfi",
                                             "-i",
                                             "testsrc=s=160x120:r=25:d=3",
                                             "-f",
                                             "lavfi",
                                             "-i",
                                             sound,
                                             "-c:v",
                                             "libx264",
                                             "-preset",
                                             "ultrafast",
                                             "-pix_fmt",
                                             "yuv420p",
                                             "-c:a",
                                             "aac",
                                             clip.string()});
    if (made.status != 0)
        throw std::runtime_error("ffmpeg cannot make the clip: " + made.err);
    return clip;
}

// The video's packets, as ffmpeg reads them: equal when copied unchanged.
std::string videoHash(const fs::path &path)
{
    // The md5 muxer hashes the stream-copied video packets, so re-encoding anywhere would change
    // the hash.
    return testaudio::runProgram({SELVANE_FFMPEG, "-v", "error", "-i", path.string(), "-map", "0:v",
                                  "-c", "copy", "-f", "md5", "-"})
        .out;
}

// The same scan as audioStreamIn, for the first video stream; the pointer lives only as long as
// `probed`.
const nlohmann::json *videoStreamIn(const nlohmann::json &probed)
{
    for (const auto &stream : probed["streams"])
        if (stream["codec_type"] == "video")
            return &stream;
    return nullptr;
}

TEST(MusicVideo, KeepsItsPictureInStepWithTheTempoKept)
{
    testaudio::TempFolder folder;
    const auto clip = makeClip(folder.path());
    // --keep-tempo keeps the length, the one case in which the picture may be copied.
    const auto run = runRetune({"--keep-tempo", "--from", "438.5", clip.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto output = folder / "clip.432.mp4";

    // Equal hashes show the video was copied packet for packet and not re-encoded.
    EXPECT_EQ(videoHash(output), videoHash(clip));
    const nlohmann::json in = probe(clip), out = probe(output);
    ASSERT_NE(videoStreamIn(out), nullptr);
    // An unchanged frame count and start time mean the picture still lines up with the retuned
    // sound.
    EXPECT_EQ((*videoStreamIn(out))["nb_frames"], (*videoStreamIn(in))["nb_frames"]);
    EXPECT_EQ((*videoStreamIn(out))["start_time"], (*videoStreamIn(in))["start_time"]);
    auto audioSeconds = [](const nlohmann::json &probed) {
        return std::stod((*audioStreamIn(probed))["duration"].get<std::string>());
    };
    // With the tempo kept, the audio duration must stay within 30 ms, and the pitch must land
    // within a tenth of a cent of 432 Hz.
    EXPECT_NEAR(audioSeconds(out), audioSeconds(in), 0.03);
    EXPECT_NEAR(centsFrom(432.0, sineFrequency(output)), 0.0, 0.1);
}

TEST(MusicVideo, ResamplingIsRefusedBeforeAnyWork)
{
    testaudio::TempFolder folder;
    // Noise: measuring its tuning would fail as "no reliable tuning".
    const auto clip = makeClip(folder.path(), "anoisesrc=d=3:a=0.3");
    // Without --from the program would have to measure the noise's tuning and fail; the video
    // message expected instead shows the refusal comes first.
    const auto run = runRetune({"--resample", clip.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("clip.mp4: video out of step: --resample changes the length"),
              std::string::npos)
        << run.err;
    // Only the input remains, so no output, not even a partial one, was written.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"clip.mp4"});
}

TEST(MusicVideo, AnAudioOutputSaysTheVideoIsLeftOut)
{
    testaudio::TempFolder folder;
    const auto clip = makeClip(folder.path());
    const auto output = folder / "clip.flac";
    // Resampling is accepted here because the output is audio only and no picture can drift.
    const auto run =
        runRetune({"--resample", "--from", "438.5", "-o", output.string(), clip.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("clip.mp4: note: the video (h264) is not copied: .flac files cannot "
                           "carry it"),
              std::string::npos)
        << run.err;
    // The FLAC output must carry no video stream at all.
    EXPECT_EQ(videoStreamIn(probe(output)), nullptr);
}

} // namespace
