// What retuning does to the sound: the pitch lands on the target, and the
// length changes by the ratio (resampling) or stays (tempo kept).

#include "RetuneTestSupport.h"

#include "FileAnalysis.h"
#include "MusicSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace selvane;
using namespace selvane::retunetest;

namespace {

// keepsLength chooses between the two expected lengths: the input's length, or that length scaled
// by fromHz / toHz.
struct SoundCase {
    const char *name;
    const char *method;   // the program's flag
    double fromHz;        // the sine's tuning, given with --from
    double toHz;
    bool keepsLength;
};

void PrintTo(const SoundCase &c, std::ostream *out)
{
    *out << c.name;
}

class Retuned : public ::testing::TestWithParam<SoundCase> {};

// Retunes a 4 s sine with the given method and tuning, then measures the output's frequency and
// its decoded length.
TEST_P(Retuned, SineLandsOnTheTargetWithTheLengthTheMethodGives)
{
    const SoundCase &c = GetParam();
    testaudio::TempFolder folder;
    const double seconds = 4.0;
    const auto input = writeSine(folder / "sine.wav", c.fromHz, seconds);
    const auto output = folder / "out.wav";

    // std::to_string writes six decimals, for example "438.500000", which the program takes as the
    // same number.
    const auto run = runRetune({c.method, "--from", std::to_string(c.fromHz), "--to",
                                std::to_string(c.toHz), "-o", output.string(), input.string()});
    ASSERT_EQ(run.status, 0) << run.err;

    // The sine must land within 0.1 cent of the target.
    EXPECT_NEAR(centsFrom(c.toHz, sineFrequency(output)), 0.0, 0.1);
    // For ResampleDown, 4 × 438.5 / 432 ≈ 4.0602 s, since raising the playback rate shortens the
    // audio; KeepTempo expects 4 s. The tolerance is 2 ms.
    const double expectedSeconds = c.keepsLength ? seconds : seconds * c.fromHz / c.toHz;
    EXPECT_NEAR(decodedSeconds(output), expectedSeconds, 0.002);
}

// Each method goes down to 432, up to 432, and from 432 up to 440.
INSTANTIATE_TEST_SUITE_P(
    Methods, Retuned,
    ::testing::Values(SoundCase{"KeepTempoDown", "--keep-tempo", 438.5, 432.0, true},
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
    // The first 44100 samples, one second at 44.1 kHz, are zeroed, so the tone starts at exactly 1
    // s.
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
    // No method flag is given, and the output must still have as many samples as the input.
    ASSERT_EQ(runRetune({"--from", "438.5", input.string()}).status, 0);

    // ffmpeg decodes the output to raw 64-bit floats on its standard output.
    const auto decoded = testaudio::runProgram({SELVANE_FFMPEG, "-nostdin", "-v", "error", "-i",
                                                output.string(), "-f", "f64le", "-"});
    // Trailing bytes that do not fill a whole double are dropped.
    std::vector<double> out(decoded.out.size() / sizeof(double));
    std::memcpy(out.data(), decoded.out.data(), out.size() * sizeof(double));
    ASSERT_EQ(out.size(), samples.size());
    // The onset is the first sample of magnitude at least 0.1; it must come within 10 ms (441
    // samples) of 1 s, so the shift adds no delay at the start.
    size_t onset = 0;
    while (onset < out.size() && std::abs(out[onset]) < 0.1)
        ++onset;
    EXPECT_NEAR(static_cast<double>(onset) / 44100, 1.0, 0.01);
}

} // namespace

namespace {

using PieceMaker = std::vector<int16_t> (*)(double a4, double seconds, double speed);

// make builds the samples for a given tuning, length and speed; a4 is the tuning the program must
// find by itself, since no --from is passed.
struct PieceCase {
    const char *name;
    PieceMaker make;
    double a4;          // the piece's tuning, Hz
    const char *method;
};

void PrintTo(const PieceCase &c, std::ostream *out)
{
    *out << c.name;
}

class MeasuredPieces : public ::testing::TestWithParam<PieceCase> {};

// From the tuning measured in the file to the target, checked by measuring
// the output again: the program's own report, and the analysis on the file.
TEST_P(MeasuredPieces, RetunedFromTheirMeasuredTuningToWithinACent)
{
    // A 12 s mono piece is written as WAV, then converted to FLAC, and retuned to the default
    // target with a JSON report on standard output.
    const PieceCase &c = GetParam();
    testaudio::TempFolder folder;
    const auto input = folder / "piece.flac";
    const auto wav = folder / "piece.wav";
    testaudio::writeWav(wav, c.make(c.a4, 12.0, 1.0), 44100, 1);
    testaudio::convertWithFfmpeg(wav, input);

    const auto run = runRetune({"--json", c.method, input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto result = nlohmann::json::parse(run.out);
    EXPECT_EQ(result["from"], "measured");
    // The measured tuning must be within a cent of the tuning the piece was built with.
    EXPECT_NEAR(centsFrom(c.a4, result["from_hz"].get<double>()), 0.0, 1.0);
    // The report also measures the output again, and that measurement must be reliable before its
    // value counts.
    ASSERT_EQ(result["output_tuning"]["reliable"], true) << run.out;
    EXPECT_NEAR(centsFrom(432.0, result["output_tuning"]["a4_hz"].get<double>()), 0.0, 1.0);

    SpectrumTransform transform;
    // An independent check: the output file is analysed separately from the program's own report,
    // and must also come within a cent of 432 Hz.
    const auto check = analysis::analyseFile(folder / "piece.432.flac", {}, transform);
    ASSERT_TRUE(std::holds_alternative<analysis::Analysis>(check));
    const TuningEstimate &tuning = std::get<analysis::Analysis>(check).tuning;
    ASSERT_TRUE(tuning.reliable);
    EXPECT_NEAR(centsFrom(432.0, tuning.a4Hz), 0.0, 1.0);
}

// Five kinds of music at different tunings, each with one or both methods, including vibrato and
// drums, which make measuring harder.
INSTANTIATE_TEST_SUITE_P(
    Pieces, MeasuredPieces,
    ::testing::Values(PieceCase{"PianoKeepTempo", selvane::testing::pianoPiece, 438.5, "--keep-tempo"},
                    PieceCase{"PianoResample", selvane::testing::pianoPiece, 438.5, "--resample"},
                    PieceCase{"ChordsKeepTempo", selvane::testing::chordPiece, 444.0, "--keep-tempo"},
                    PieceCase{"ChordsResample", selvane::testing::chordPiece, 427.3, "--resample"},
                    PieceCase{"ReedChordsKeepTempo", selvane::testing::reedChords, 441.3, "--keep-tempo"},
                    PieceCase{"ReedChordsResample", selvane::testing::reedChords, 437.0, "--resample"},
                    PieceCase{"VibratoKeepTempo", selvane::testing::vibratoMelody, 440.0, "--keep-tempo"},
                    PieceCase{"DrumsKeepTempo", selvane::testing::pianoWithDrums, 436.2, "--keep-tempo"},
                    PieceCase{"DrumsResample", selvane::testing::pianoWithDrums, 441.7, "--resample"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
