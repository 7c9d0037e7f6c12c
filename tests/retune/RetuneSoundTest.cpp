// What retuning does to the sound: the pitch lands on the target, and the
// length changes by the ratio (resampling) or stays (tempo kept).

#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace selvane;
using namespace selvane::retunetest;

namespace {

struct SoundCase {
    const char *name;
    const char *method;   // the program's flag
    double fromHz;        // the sine's tuning, given with --from
    double toHz;
    bool keepsLength;
};

class Retuned : public testing::TestWithParam<SoundCase> {};

TEST_P(Retuned, SineLandsOnTheTargetWithTheLengthTheMethodGives)
{
    const SoundCase &c = GetParam();
    testaudio::TempFolder folder;
    const double seconds = 4.0;
    const auto input = writeSine(folder / "sine.wav", c.fromHz, seconds);
    const auto output = folder / "out.wav";

    const auto run = runRetune({c.method, "--from", std::to_string(c.fromHz), "--to",
                                std::to_string(c.toHz), "-o", output.string(), input.string()});
    ASSERT_EQ(run.status, 0) << run.err;

    EXPECT_NEAR(centsFrom(c.toHz, sineFrequency(output)), 0.0, 0.1);
    const double expectedSeconds = c.keepsLength ? seconds : seconds * c.fromHz / c.toHz;
    EXPECT_NEAR(decodedSeconds(output), expectedSeconds, 0.002);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, Retuned,
    testing::Values(SoundCase{"KeepTempoDown", "--keep-tempo", 438.5, 432.0, true},
                    SoundCase{"KeepTempoUp", "--keep-tempo", 427.0, 432.0, true},
                    SoundCase{"KeepTempoTo440", "--keep-tempo", 432.0, 440.0, true},
                    SoundCase{"ResampleDown", "--resample", 438.5, 432.0, false},
                    SoundCase{"ResampleUp", "--resample", 427.0, 432.0, false},
                    SoundCase{"ResampleTo440", "--resample", 432.0, 440.0, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The pitch shift keeps the audio in step with the input: a sine's phase
// runs on from where the input's would, without a delay at the start.
TEST(RetunedSound, KeepTempoStartsWithoutDelay)
{
    testaudio::TempFolder folder;
    // Silence, then a tone from 1 s on: the output's tone starts there too.
    testaudio::ToneSpec tone;
    tone.partials = {{438.5, 0.5}};
    tone.seconds = 3.0;
    std::vector<int16_t> samples = testaudio::makeTone(tone);
    std::fill(samples.begin(), samples.begin() + 44100, 0);
    const auto input = folder / "late.wav";
    testaudio::writeWav(input, samples, 44100, 1);
    const auto output = folder / "late.432.wav";
    ASSERT_EQ(runRetune({"--from", "438.5", input.string()}).status, 0);

    const auto decoded = testaudio::runProgram({SELVANE_FFMPEG, "-nostdin", "-v", "error", "-i",
                                                output.string(), "-f", "f64le", "-"});
    std::vector<double> out(decoded.out.size() / sizeof(double));
    std::memcpy(out.data(), decoded.out.data(), out.size() * sizeof(double));
    ASSERT_EQ(out.size(), samples.size());
    size_t onset = 0;
    while (onset < out.size() && std::abs(out[onset]) < 0.1)
        ++onset;
    EXPECT_NEAR(static_cast<double>(onset) / 44100, 1.0, 0.01);
}

} // namespace
