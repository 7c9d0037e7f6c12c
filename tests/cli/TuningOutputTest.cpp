// The tuning estimate as selvane-analyze prints it, through the real program
// and the real decoder: music of a known tuning, the same music slowed by
// FFmpeg's resampler and squeezed through MP3, and a drum loop.

#include "MusicSignals.h"
#include "ProgramRun.h"
#include "TestAudio.h"
#include "TestSignals.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

namespace selvane::cli {
namespace {

namespace ta = selvane::testaudio;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Converts a frequency to cents from 440 Hz; 432 Hz gives 1200 × log2(0.98182) ≈ −31.77, the
// figure the tests compare against.
double centsFrom440(double hz) { return 1200.0 * std::log2(hz / 440.0); }

// Runs the analyzer in JSON mode and returns its "tuning" object; EXPECT_EQ records a non-zero
// exit with stderr but still goes on to parse stdout.
Json tuningOf(const fs::path &file)
{
    const auto run = ta::runProgram({SELVANE_ANALYZE, "--json", file.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return Json::parse(run.out)["tuning"];
}

class TuningOutput : public ::testing::Test {
protected:
    TuningOutput()
    {
        // Each test gets fresh 12 s mono 44.1 kHz files: the piano piece at A4 = 432 Hz and the
        // drum loop.
        ta::writeWav(piano432, testing::pianoPiece(432.0, 12.0), 44100, 1);
        ta::writeWav(drums, testing::drumLoop(12.0), 44100, 1);
    }

    // Declared before the paths because members initialise in declaration order and both paths are
    // built from it.
    ta::TempFolder folder;
    const fs::path piano432 = folder / "piano 432.wav";
    const fs::path drums = folder / "drums.wav";
};

TEST_F(TuningOutput, JsonGivesTheFiguresOrNulls)
{
    const Json tuned = tuningOf(piano432);
    EXPECT_TRUE(tuned["reliable"].get<bool>());
    EXPECT_NEAR(tuned["a4_hz"].get<double>(), 432.0, 0.25); // 1 cent
    EXPECT_NEAR(tuned["cents"].get<double>(), -31.77, 1.0);
    EXPECT_GE(tuned["confidence"].get<double>(), 0.9);
    EXPECT_LE(tuned["confidence"].get<double>(), 1.0);

    const Json loop = tuningOf(drums);
    // With no steady pitch the figures are JSON null rather than zero, while confidence is still a
    // number.
    EXPECT_FALSE(loop["reliable"].get<bool>());
    EXPECT_TRUE(loop["a4_hz"].is_null());
    EXPECT_TRUE(loop["cents"].is_null());
    EXPECT_LT(loop["confidence"].get<double>(), 0.5);
}

TEST_F(TuningOutput, TextAndCsvSayTheSame)
{
    const auto text = ta::runProgram({SELVANE_ANALYZE, piano432.string(), drums.string()});
    ASSERT_EQ(text.status, 0) << text.err;
    // regex_match must cover all of stdout, so this pins one newline-ended line per file in
    // argument order; the piano may read 431 or 432 Hz and −31 or −32 cents.
    const std::regex lines(".*piano 432\\.wav: A4 = 43[12]\\.[0-9]{2} ± [0-9]\\.[0-9]{2} Hz "
                           "\\(-3[12]\\.[0-9] c\\), 432, 11\\.89 s analysed, confidence "
                           "[01]\\.[0-9]{2}, reference [0-9.]+ Hz\n"
                           ".*drums\\.wav: no steady pitch, No432, 11\\.89 s analysed, "
                           "reference [0-9.]+ Hz\n");
    EXPECT_TRUE(std::regex_match(text.out, lines)) << text.out;

    const auto csv = ta::runProgram({SELVANE_ANALYZE, "--csv", piano432.string(), drums.string()});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The drums row leaves the A4 and cents columns empty and gives confidence below 0.50,
    // matching the JSON; the verdict column here accepts 432 or No432 in both rows.
    const std::regex rows("path,.*,tuning_a4_hz,tuning_cents,tuning_confidence,tuning_reliable,"
                          "tuning_uncertainty_cents,reference_verdict,.*\n"
                          ".*piano 432\\.wav,.*,,,43[12]\\.[0-9]{2},-3[12]\\.[0-9]{2},[01]\\.[0-9]{2},"
                          "true,[0-9]\\.[0-9]{2},(No)?432,false,false,,,\n"
                          ".*drums\\.wav,.*,,,,,0\\.[0-4][0-9],false,,(No)?432,false,false,,,\n");
    EXPECT_TRUE(std::regex_match(csv.out, rows)) << csv.out;
}

// A recording played 432/440 as fast, as a turntable would, by FFmpeg's
// resampler: the estimate moves by the slowing, also after MP3 encoding.
TEST_F(TuningOutput, SlowingBy432Over440MovesTheEstimateBy31Point77Cents)
{
    const auto piano440 = folder / "piano 440.wav";
    ta::writeWav(piano440, testing::pianoPiece(440.0, 12.0), 44100, 1);
    // asetrate relabels the samples as 44100 × 432/440 ≈ 43298.18 Hz, lowering every frequency by
    // that ratio; aresample then brings the rate back to 44100.
    const struct {
        const char *name;
        std::vector<std::string> options;
    } slowings[] = {
        {"slowed.wav", {"-af", "asetrate=43298.18,aresample=44100"}},
        {"slowed.mp3", {"-af", "asetrate=43298.18,aresample=44100", "-b:a", "192k"}},
    };
    // The 440 Hz render is measured first and subtracted, so a fixed bias of the estimator cancels
    // out.
    const double original = tuningOf(piano440)["cents"].get<double>();
    EXPECT_NEAR(original, 0.0, 1.0);
    for (const auto &slowing : slowings) {
        SCOPED_TRACE(slowing.name);
        ta::convertWithFfmpeg(piano440, folder / slowing.name, slowing.options);
        const Json slowed = tuningOf(folder / slowing.name);
        // ASSERT_TRUE returns from the whole test, so a failed WAV row also skips the MP3 row.
        ASSERT_TRUE(slowed["reliable"].get<bool>());
        EXPECT_NEAR(slowed["cents"].get<double>() - original, centsFrom440(432.0), 1.0);
    }
}

// Short 8-bit sines (2 s of 432 Hz, as a sine generator writes them) at
// common rates, mono and stereo: the decoder's resampling and the 8-bit
// quantisation lines must not move the estimate.
TEST_F(TuningOutput, ShortEightBitSinesReadTheirPitch)
{
    for (int rate : {22050, 44100, 48000})
        for (int channels : {1, 2}) {
            const auto source = folder / ("sine " + std::to_string(rate) + ".wav");
            // The source is always mono at amplitude 0.125; FFmpeg does the u8 conversion and any
            // upmix, so the analyzer decodes an 8-bit file at each rate and channel count.
            ta::writeWav(source, testing::sineSamples(432.0, 0.125, 2.0, rate), rate, 1);
            const auto eightBit = folder / ("sine " + std::to_string(rate) + " " +
                                            std::to_string(channels) + " u8.wav");
            ta::convertWithFfmpeg(source, eightBit,
                                  {"-c:a", "pcm_u8", "-ac", std::to_string(channels)});
            SCOPED_TRACE(eightBit.filename().string());
            const Json tuning = tuningOf(eightBit);
            ASSERT_TRUE(tuning["reliable"].get<bool>());
            EXPECT_NEAR(tuning["cents"].get<double>(), centsFrom440(432.0), 1.0);
        }
}

} // namespace
} // namespace selvane::cli
