// The analysis of audio files through the real decoder: tunings in the
// formats users hold, the sample formats and rates they come in, and the
// options that choose the audio analysed.

#include "AnalysisTestSupport.h"
#include "TestAudio.h"

#include "DisplayText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <algorithm>

namespace selvane::analysis {
namespace {

using testing::analyse;
using testing::decodedSamples;
using testing::referenceOfSamples;
using testing::referenceTextOf;
namespace ta = selvane::testaudio;

ta::ToneSpec sine(double frequency, double seconds = 3.0)
{
    ta::ToneSpec tone;
    tone.partials = {{frequency, 0.5}};
    tone.seconds = seconds;
    return tone;
}

// A major chord (A3, C#4, E4, A4 with harmonics) tuned to the given A4.
ta::ToneSpec majorChord(double a4, double seconds = 3.0)
{
    ta::ToneSpec tone;
    for (double ratio : {0.5, 0.5 * 1.259921, 0.5 * 1.498307, 1.0}) {
        auto note = ta::harmonicNote(a4 * ratio, 0.2, 4);
        tone.partials.insert(tone.partials.end(), note.begin(), note.end());
    }
    tone.seconds = seconds;
    tone.noise = 0.005;
    return tone;
}

// Writes the tone as a 16-bit WAV, converted to `target` when it is not a WAV.
std::filesystem::path makeFile(const ta::TempFolder &folder, const ta::ToneSpec &tone,
                               const std::string &name, const std::vector<std::string> &options = {})
{
    const auto wav = folder / ("source-" + name + ".wav");
    ta::writeWav(wav, ta::makeTone(tone), tone.rate, tone.channels);
    if (name.ends_with(".wav") && options.empty())
        return wav;
    ta::convertWithFfmpeg(wav, folder / name, options);
    return folder / name;
}

struct TuningCase {
    const char *file;
    double frequency; // Hz of the pure sine
    const char *referenceText;
    bool verdict432;
};

void PrintTo(const TuningCase &c, std::ostream *out) { *out << c.file; }

class Tunings : public ::testing::TestWithParam<TuningCase> {};

TEST_P(Tunings, SineGivesTheLiveReferenceAndVerdict)
{
    const TuningCase &c = GetParam();
    ta::TempFolder folder;
    const auto file = makeFile(folder, sine(c.frequency), c.file);
    const AnalysisOutcome outcome = analyse(file);
    ASSERT_EQ(referenceTextOf(outcome), c.referenceText);
    const auto &result = std::get<Analysis>(outcome);
    EXPECT_EQ(result.verdict432, c.verdict432);
    EXPECT_EQ(result.transforms, 4); // 3 s hold four whole transforms
    EXPECT_FALSE(result.zeroPadded);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Tunings,
    ::testing::Values(TuningCase{"432.wav", 432, "433.3006", true},
                      TuningCase{"440.wav", 440, "441.4011", false},
                      TuningCase{"436.flac", 436, "437.3008", false},
                      TuningCase{"428.flac", 428, "429.2003", false},
                      TuningCase{"432.mp3", 432, "433.3006", true},
                      TuningCase{"440.mp3", 440, "441.4011", false},
                      TuningCase{"432.ogg", 432, "433.3006", true},
                      TuningCase{"440.opus", 440, "441.4011", false},
                      TuningCase{"432.m4a", 432, "433.3006", true},
                      TuningCase{"440.aiff", 440, "441.4011", false}),
    [](const auto &info) {
        std::string name = info.param.file;
        std::replace(name.begin(), name.end(), '.', '_');
        return "Sine" + name;
    });

// Chords: lossless files give exactly the search's result over the spectra
// of the samples written; the lossy MP3 at least the verdict.
TEST(Chords, GiveTheSearchResultOfTheirSamples)
{
    ta::TempFolder folder;
    for (double a4 : {432.0, 440.0}) {
        SCOPED_TRACE(a4);
        const ta::ToneSpec tone = majorChord(a4);
        const std::string expected = referenceText(referenceOfSamples(ta::makeTone(tone)), ".");
        for (const char *name : {"chord.wav", "chord.flac"}) {
            SCOPED_TRACE(name);
            const AnalysisOutcome outcome = analyse(makeFile(folder, tone, name));
            EXPECT_EQ(referenceTextOf(outcome), expected);
        }
        const AnalysisOutcome mp3 = analyse(makeFile(folder, tone, "chord.mp3"));
        ASSERT_TRUE(std::holds_alternative<Analysis>(mp3)) << referenceTextOf(mp3);
        EXPECT_EQ(std::get<Analysis>(mp3).verdict432, a4 == 432.0);
    }
}

// Samples of other depths are quantised to 16 bits as the live recording
// is: a 16-bit signal stored with more bits comes back bit for bit.
TEST(SampleFormats, WiderSamplesOfA16BitSignalComeBackExactly)
{
    ta::TempFolder folder;
    const ta::ToneSpec tone = majorChord(432.0, 1.0);
    const std::vector<int16_t> written = ta::makeTone(tone);
    const std::vector<std::vector<std::string>> formats = {
        {}, {"-c:a", "pcm_s24le"}, {"-c:a", "pcm_s32le"}, {"-c:a", "pcm_f32le"}, {"-c:a", "flac"}};
    for (size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string name = "depth" + std::to_string(i) + (i == 4 ? ".flac" : ".wav");
        EXPECT_EQ(decodedSamples(makeFile(folder, tone, name, formats[i])), written);
    }
}

struct SourceCase {
    const char *label;
    int rate;
    int channels;
    std::vector<std::string> ffmpegOptions;
};

void PrintTo(const SourceCase &c, std::ostream *out) { *out << c.label; }

class Sources : public ::testing::TestWithParam<SourceCase> {};

TEST_P(Sources, A432SineStaysA432Sine)
{
    const SourceCase &c = GetParam();
    ta::TempFolder folder;
    ta::ToneSpec tone = sine(432);
    tone.rate = c.rate;
    tone.channels = c.channels;
    const AnalysisOutcome outcome = analyse(makeFile(folder, tone, "tone.wav", c.ffmpegOptions));
    ASSERT_EQ(referenceTextOf(outcome), "433.3006");
    const auto &result = std::get<Analysis>(outcome);
    EXPECT_TRUE(result.verdict432);
    EXPECT_EQ(result.source.sampleRate, c.rate);
    EXPECT_EQ(result.source.channels, c.channels);
    ASSERT_TRUE(result.source.durationSeconds);
    EXPECT_NEAR(*result.source.durationSeconds, 3.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, Sources,
    ::testing::Values(SourceCase{"Stereo48k", 48000, 2, {}},
                      SourceCase{"Unsigned8Bit", 44100, 1, {"-c:a", "pcm_u8"}},
                      SourceCase{"Signed24Bit", 44100, 1, {"-c:a", "pcm_s24le"}},
                      SourceCase{"Float32", 44100, 1, {"-c:a", "pcm_f32le"}},
                      SourceCase{"Surround22k", 22050, 6, {}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(ShortAudio, IsOneZeroPaddedTransform)
{
    ta::TempFolder folder;
    const ta::ToneSpec tone = sine(432, 0.5);
    const AnalysisOutcome outcome = analyse(makeFile(folder, tone, "short.flac"));
    ASSERT_EQ(referenceTextOf(outcome),
              referenceText(referenceOfSamples(ta::makeTone(tone)), "."));
    const auto &result = std::get<Analysis>(outcome);
    // One transform is too little for a reliable tuning: the search's own
    // verdict is 432, the verdict is not.
    EXPECT_TRUE(result.referenceVerdict432);
    EXPECT_FALSE(result.verdict432);
    EXPECT_EQ(result.transforms, 1);
    EXPECT_TRUE(result.zeroPadded);
    EXPECT_DOUBLE_EQ(result.secondsAnalysed, 0.5);
}

// 3 s at 440 Hz, then 3 s at 432 Hz.
std::filesystem::path introThen432(const ta::TempFolder &folder)
{
    std::vector<int16_t> samples = ta::makeTone(sine(440));
    const std::vector<int16_t> tail = ta::makeTone(sine(432));
    samples.insert(samples.end(), tail.begin(), tail.end());
    ta::writeWav(folder / "intro.wav", samples, 44100, 1);
    return folder / "intro.wav";
}

TEST(Offset, SkipsTheIntro)
{
    ta::TempFolder folder;
    const auto file = introThen432(folder);
    // Equal energy at both tunings: the higher reference weighs more.
    EXPECT_EQ(referenceTextOf(analyse(file)), "441.4011");
    AnalysisOptions options;
    options.offsetSeconds = 3.0;
    const AnalysisOutcome outcome = analyse(file, options);
    EXPECT_EQ(referenceTextOf(outcome), "433.3006");
    EXPECT_EQ(std::get<Analysis>(outcome).transforms, 4);
}

TEST(Offset, PastTheEndLeavesNothingToAnalyse)
{
    ta::TempFolder folder;
    AnalysisOptions options;
    options.offsetSeconds = 7.0;
    const AnalysisOutcome outcome = analyse(introThen432(folder), options);
    ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
    EXPECT_EQ(std::get<Failure>(outcome).reason, FailureReason::Empty);
}

TEST(CaptureSeconds, StopsAfterTheTransformThatReachesTheLength)
{
    ta::TempFolder folder;
    const auto file = introThen432(folder);
    AnalysisOptions options;
    options.captureSeconds = 1.0f; // 88,200 bytes: the second transform reaches them
    const AnalysisOutcome outcome = analyse(file, options);
    EXPECT_EQ(referenceTextOf(outcome), "441.4011");
    EXPECT_EQ(std::get<Analysis>(outcome).transforms, 2);
    EXPECT_DOUBLE_EQ(std::get<Analysis>(outcome).secondsAnalysed, 65536.0 / 44100);
}

} // namespace
} // namespace selvane::analysis

namespace selvane::analysis {
namespace {

// A very low rate upsamples each decoded frame into millions of samples,
// handed on in blocks: none may be lost between blocks, so a minute at
// 100 Hz gives the 80 transforms of a minute at 44,100 Hz.
TEST(LowRates, UpsampledFramesArriveWhole)
{
    ta::TempFolder folder;
    std::vector<int16_t> samples(6000);
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 7 * n / 100.0));
    ta::writeWav(folder / "slow.wav", samples, 100, 1);
    const AnalysisOutcome outcome = testing::analyse(folder / "slow.wav");
    ASSERT_TRUE(std::holds_alternative<Analysis>(outcome)) << testing::referenceTextOf(outcome);
    const Analysis &analysis = std::get<Analysis>(outcome);
    EXPECT_EQ(analysis.transforms, 80);
    EXPECT_EQ(analysis.source.durationSeconds, std::optional<double>(60.0));
}

} // namespace
} // namespace selvane::analysis
