// Files damaged at their end keep what was decoded, with a note of what is
// left out; files whose audio is mostly lost, and WAV files cut short, are
// refused as corrupt.

#include "AnalysisTestSupport.h"
#include "DamagedOgg.h"
#include "ProgramRun.h"
#include "TestAudio.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace selvane::analysis {
namespace {

namespace ta = selvane::testaudio;
namespace fs = std::filesystem;

// A 10 s major chord at `a4` as Ogg Vorbis (its pages hold about a second
// each), with the page `page` damaged.
fs::path damagedOgg(const ta::TempFolder &folder, int page, double a4 = 432.0)
{
    ta::ToneSpec tone;
    for (double ratio : {0.5, 0.5 * 1.259921, 0.5 * 1.498307, 1.0}) {
        auto note = ta::harmonicNote(a4 * ratio, 0.2, 4);
        tone.partials.insert(tone.partials.end(), note.begin(), note.end());
    }
    tone.seconds = 10.0;
    ta::writeWav(folder / "whole.wav", ta::makeTone(tone), tone.rate, tone.channels);
    const fs::path ogg = folder / "damaged.ogg";
    ta::convertWithFfmpeg(folder / "whole.wav", ogg, {"-c:a", "libvorbis"});
    ta::damageOggPage(ogg, page);
    return ogg;
}

TEST(DamagedEnd, WhatWasDecodedIsKeptWithANote)
{
    ta::TempFolder folder;
    const AnalysisOutcome outcome = testing::analyse(damagedOgg(folder, -1));
    ASSERT_TRUE(std::holds_alternative<Analysis>(outcome)) << testing::referenceTextOf(outcome);
    const Analysis &result = std::get<Analysis>(outcome);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0].rfind("decoding fails at ", 0), 0u) << result.notes[0];
    EXPECT_NE(result.notes[0].find(" s are left out"), std::string::npos) << result.notes[0];
    EXPECT_TRUE(result.verdict432);
    EXPECT_NEAR(result.tuning.a4Hz, 432.0, 0.5);
    ASSERT_TRUE(result.source.durationSeconds);
    EXPECT_GT(*result.source.durationSeconds, 8.0);
    EXPECT_LT(*result.source.durationSeconds, 10.0);
}

TEST(DamagedEnd, MostOfTheAudioLostIsRefused)
{
    ta::TempFolder folder;
    const AnalysisOutcome outcome = testing::analyse(damagedOgg(folder, 3));
    ASSERT_TRUE(std::holds_alternative<Failure>(outcome)) << testing::referenceTextOf(outcome);
    const Failure &failure = std::get<Failure>(outcome);
    EXPECT_EQ(failure.reason, FailureReason::CorruptStream);
    EXPECT_EQ(failure.detail.rfind("decoding fails at ", 0), 0u) << failure.detail;
}

// The program says so on standard error and in its JSON, and the batch
// counts the file as analysed.
TEST(DamagedEnd, TheProgramTellsTheSecondsLeftOut)
{
    ta::TempFolder folder;
    const fs::path ogg = damagedOgg(folder, -1);
    const ta::ProgramResult run = ta::runProgram({SELVANE_ANALYZE, "--json", ogg.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(ogg.string() + ": note: decoding fails at "), std::string::npos)
        << run.err;
    const auto result = nlohmann::json::parse(run.out);
    ASSERT_EQ(result.at("notes").size(), 1u) << run.out;
    EXPECT_EQ(result.at("verdict"), "432");
}

// A WAV whose data chunk declares more than the file holds is cut short;
// FFmpeg reads it as a shorter complete file.
TEST(DamagedEnd, AWavCutShortIsTruncated)
{
    ta::TempFolder folder;
    ta::ToneSpec tone;
    tone.partials = {{432, 0.5}};
    ta::writeWav(folder / "whole.wav", ta::makeTone(tone), tone.rate, tone.channels);
    std::string bytes;
    {
        std::ifstream in(folder / "whole.wav", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(folder / "cut.wav", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const AnalysisOutcome outcome = testing::analyse(folder / "cut.wav");
    ASSERT_TRUE(std::holds_alternative<Failure>(outcome)) << testing::referenceTextOf(outcome);
    const Failure &failure = std::get<Failure>(outcome);
    EXPECT_EQ(failure.reason, FailureReason::CorruptStream);
    EXPECT_EQ(failure.detail, "truncated: the audio ends at 1.50 s of the 3.00 s the file declares");
}

} // namespace
} // namespace selvane::analysis
