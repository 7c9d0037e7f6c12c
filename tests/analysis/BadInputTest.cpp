// Inputs that cannot be analysed: each gives a failure value with the
// reason a user can act on, never a crash or an exception.

#include "AnalysisTestSupport.h"
#include "ProgramRun.h"
#include "TestAudio.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvane::analysis {
namespace {

namespace ta = selvane::testaudio;
namespace fs = std::filesystem;

void writeBytes(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string randomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

std::string fileBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 3 s tone in the given format, cut to `keep` of its bytes.
fs::path truncatedTone(const ta::TempFolder &folder, const std::string &name, double keep)
{
    ta::ToneSpec tone;
    tone.partials = {{432, 0.5}};
    const auto wav = folder / "whole.wav";
    ta::writeWav(wav, ta::makeTone(tone), tone.rate, tone.channels);
    ta::convertWithFfmpeg(wav, folder / ("whole-" + name));
    const std::string bytes = fileBytes(folder / ("whole-" + name));
    writeBytes(folder / name, bytes.substr(0, static_cast<size_t>(bytes.size() * keep)));
    return folder / name;
}

struct BadCase {
    const char *label;
    std::function<fs::path(const ta::TempFolder &)> make;
    FailureReason reason;
};

void PrintTo(const BadCase &c, std::ostream *out) { *out << c.label; }

class BadInputs : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInputs, FailWithTheirReason)
{
    ta::TempFolder folder;
    const fs::path path = GetParam().make(folder);
    const AnalysisOutcome outcome = testing::analyse(path);
    ASSERT_TRUE(std::holds_alternative<Failure>(outcome)) << testing::referenceTextOf(outcome);
    const Failure &failure = std::get<Failure>(outcome);
    EXPECT_EQ(reasonKeyword(failure.reason), reasonKeyword(GetParam().reason)) << failure.detail;
    EXPECT_EQ(failure.detail.find('\n'), std::string::npos);
}

// A forged header claiming a rate of over a gigahertz is refused up front:
// resampling it would ask for gigabytes of memory.
TEST(BadInputs, AbsurdSampleRateIsRefusedBeforeResampling)
{
    ta::TempFolder folder;
    ta::writeWav(folder / "forged.wav", std::vector<int16_t>(4000, 100), 1'140'850'756, 1);
    const AnalysisOutcome outcome = testing::analyse(folder / "forged.wav");
    ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
    const Failure &failure = std::get<Failure>(outcome);
    EXPECT_EQ(reasonKeyword(failure.reason), reasonKeyword(FailureReason::CorruptStream));
    EXPECT_NE(failure.detail.find("sample rate of 1140850756 Hz"), std::string::npos)
        << failure.detail;
}

// A WAV of a few dozen bytes whose metadata chunk claims 1.3 GB: FFmpeg
// would allocate and clear all of it before finding the file too short. The
// tool bounds FFmpeg's allocations, so its peak memory stays that of any
// other file.
TEST(BadInputs, ForgedChunkSizeCostsNoGigabytes)
{
    auto le32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    const std::string format = std::string("fmt ") + le32(16) + std::string("\x01\x00\x01\x00", 4) +
                               le32(44100) + le32(44100) + std::string("\x01\x00\x08\x00", 4);
    const std::string body = "WAVE" + format + "LIST" + le32(0x7FFFFFF0) + "INFO" + "ISFT" +
                             le32(0x50000000) + "Selvane";
    ta::TempFolder folder;
    writeBytes(folder / "forged.wav", "RIFF" + le32(static_cast<uint32_t>(body.size())) + body);

    const ta::ProgramResult run = ta::runProgram({SELVANE_ANALYZE, (folder / "forged.wav").string()});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("forged.wav"), std::string::npos) << run.err;
    rusage children{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss, 512 * 1024) << "peak resident kB of the analysis";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputs,
    ::testing::Values(
        BadCase{"Missing", [](auto &f) { return f / "nothing.wav"; }, FailureReason::Missing},
        BadCase{"UnderAFile",
                [](auto &f) {
                    writeBytes(f / "plain", "x");
                    return f / "plain" / "song.wav";
                },
                FailureReason::Missing},
        BadCase{"Fifo",
                [](auto &f) {
                    ::mkfifo((f / "pipe.wav").c_str(), 0600);
                    return f / "pipe.wav";
                },
                FailureReason::Unreadable},
        BadCase{"Folder", [](auto &f) { return f.path(); }, FailureReason::Unreadable},
        BadCase{"EmptyFile",
                [](auto &f) {
                    writeBytes(f / "empty.flac", "");
                    return f / "empty.flac";
                },
                FailureReason::Empty},
        BadCase{"WavWithoutSamples",
                [](auto &f) {
                    ta::writeWav(f / "silent.wav", {}, 44100, 1);
                    return f / "silent.wav";
                },
                FailureReason::Empty},
        BadCase{"Text",
                [](auto &f) {
                    writeBytes(f / "notes.txt", "Track 1: intro\nTrack 2: theme\n");
                    return f / "notes.txt";
                },
                FailureReason::NotAudio},
        BadCase{"Garbage",
                [](auto &f) {
                    writeBytes(f / "noise.bin", randomBytes(100'000, 7));
                    return f / "noise.bin";
                },
                FailureReason::NotAudio},
        BadCase{"GarbageNamedMp3",
                [](auto &f) {
                    writeBytes(f / "noise.mp3", randomBytes(100'000, 7));
                    return f / "noise.mp3";
                },
                FailureReason::CorruptStream},
        BadCase{"Picture",
                [](auto &f) {
                    ta::runProgram({SELVANE_FFMPEG, "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                    "color=c=red:s=16x16", "-frames:v", "1",
                                    (f / "cover.png").string()});
                    return f / "cover.png";
                },
                FailureReason::NoAudioStream},
        BadCase{"TruncatedFlac", [](auto &f) { return truncatedTone(f, "cut.flac", 0.5); },
                FailureReason::CorruptStream},
        BadCase{"TruncatedMp3", [](auto &f) { return truncatedTone(f, "cut.mp3", 0.5); },
                FailureReason::CorruptStream}),
    [](const auto &info) { return std::string(info.param.label); });

// Root reads files whatever their permissions, so the analysis runs as an
// ordinary user.
TEST(BadInputs, UnreadableFileIsReportedAsSuch)
{
    ta::TempFolder folder;
    ta::writeWav(folder / "locked.wav", std::vector<int16_t>(1000, 0), 44100, 1);
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(folder / "locked.wav", fs::perms::none);
    std::string why;
    EXPECT_TRUE(selvane::testing::runUnprivileged(
        [&] {
            const AnalysisOutcome outcome = testing::analyse(folder / "locked.wav");
            const auto *failure = std::get_if<Failure>(&outcome);
            return failure && failure->reason == FailureReason::Unreadable;
        },
        &why))
        << why;
}

// A concatenation list names other files to read; the analysis reads only
// the file it was given and never what such a list points to.
TEST(BadInputs, ListsOfOtherFilesAreNotFollowed)
{
    ta::TempFolder folder;
    ta::ToneSpec tone;
    tone.partials = {{432, 0.5}};
    ta::writeWav(folder / "target.wav", ta::makeTone(tone), 44100, 1);
    writeBytes(folder / "list.ffconcat", "ffconcat version 1.0\nfile 'target.wav'\n");
    // Names in the list are relative to the current folder.
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    const AnalysisOutcome outcome = testing::analyse("list.ffconcat");
    fs::current_path(previous);
    ASSERT_TRUE(std::holds_alternative<Failure>(outcome)) << testing::referenceTextOf(outcome);
    EXPECT_EQ(std::get<Failure>(outcome).reason, FailureReason::NotAudio);
}

} // namespace
} // namespace selvane::analysis
