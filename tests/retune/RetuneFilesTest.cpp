// What retuning does to files: format, channels, tags and cover kept, a
// note of the retuning added; outputs never overwritten without --force, an
// input never written, nothing left behind by a failure.

#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, passed to posix_spawn so that the spawned program inherits the test's
// environment.
extern char **environ;

using namespace selvane;
using namespace selvane::retunetest;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes, to check whether a file was changed by comparing its contents
// before and after.
std::string contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Looks in the format-level tags first, then in the first stream's tags, and returns the first
// match. Names are compared without regard to case, so a key matches whatever case the container
// stores it in. Returns an empty string when no tag matches.
std::string tag(const nlohmann::json &probed, const std::string &key)
{
    for (const auto *tags : {&probed["format"], &probed["streams"][0]})
        if (tags->contains("tags"))
            for (const auto &[name, value] : (*tags)["tags"].items())
                if (strcasecmp(name.c_str(), key.c_str()) == 0)
                    return value.get<std::string>();
    return {};
}

// Returns the first audio stream, or nullptr if there is none. With cover art present, the audio
// is not necessarily stream 0.
const nlohmann::json *audioStream(const nlohmann::json &probed)
{
    for (const auto &stream : probed["streams"])
        if (stream["codec_type"] == "audio")
            return &stream;
    return nullptr;
}

// Cover art is a video stream marked with the attached_pic disposition; any other video stream
// does not count.
bool hasCover(const nlohmann::json &probed)
{
    for (const auto &stream : probed["streams"])
        if (stream["codec_type"] == "video" && stream["disposition"]["attached_pic"] == 1)
            return true;
    return false;
}

// One format to round-trip: the input's extension and encoder options, its channel count, whether
// it carries a cover, the codec expected back, and the tag key where the retuning note must
// appear.
struct FormatCase {
    const char *extension;
    std::vector<std::string> encoding; // ffmpeg's options for the input
    int channels;
    bool cover;           // the format carries cover art
    const char *codec;    // expected in the output
    const char *noteKey;  // where the retuning note goes
};

void PrintTo(const FormatCase &c, std::ostream *out)
{
    *out << c.extension;
}

class FileFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(FileFormats, FormatChannelsTagsAndCoverSurvive)
{
    const FormatCase &c = GetParam();
    testaudio::TempFolder folder;
    // The sine is at 438.5 Hz so that retuning to 432 Hz is a real shift, and it has the case's
    // channel count.
    const auto wav = writeSine(folder / "sine.wav", 438.5, 3.0, c.channels);
    const auto input = folder / (std::string("song.") + c.extension);
    std::vector<std::string> options;
    if (c.cover) {
        const auto cover = folder / "cover.png";
        // ffmpeg's lavfi color source renders a single red 32x32 frame, which is saved as the PNG
        // used for the cover.
        ASSERT_EQ(testaudio::runProgram({SELVANE_FFMPEG, "-v", "error", "-f", "lavfi", "-i",
                                         "color=c=red:s=32x32", "-frames:v", "1", cover.string()})
                      .status,
                  0);
        // Maps the audio and the image together, copies the image unchanged and marks it as an
        // attached picture, so the input really carries cover art.
        options = {"-i", cover.string(), "-map", "0", "-map", "1", "-c:v", "copy",
                   "-disposition:v", "attached_pic"};
    }
    options.insert(options.end(), c.encoding.begin(), c.encoding.end());
    options.insert(options.end(), {"-metadata", "title=Morning Song", "-metadata", "artist=Ana B"});
    testaudio::convertWithFfmpeg(wav, input, options);

    // Giving --from skips measurement, so the test depends only on the conversion and not on
    // analysis.
    const auto run = runRetune({"--from", "438.5", input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto output = folder / (std::string("song.432.") + c.extension);
    ASSERT_TRUE(fs::exists(output)) << run.out;

    const nlohmann::json in = probe(input), out = probe(output);
    const nlohmann::json *stream = audioStream(out);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ((*stream)["codec_name"], c.codec);
    EXPECT_EQ((*stream)["channels"], c.channels);
    EXPECT_EQ((*stream)["sample_rate"], (*audioStream(in))["sample_rate"]);
    // A missing bits_per_sample counts as 0 on both sides, so formats that report no bit depth
    // still compare equal.
    EXPECT_EQ((*stream).value("bits_per_sample", 0), (*audioStream(in)).value("bits_per_sample", 0));
    // MP3 output must keep the input's bitrate within 5%: for the 160k input, that allows roughly
    // 152k to 168k.
    if (std::string(c.codec) == "mp3") {
        const double inRate = std::stod((*audioStream(in))["bit_rate"].get<std::string>());
        const double outRate = std::stod((*stream)["bit_rate"].get<std::string>());
        EXPECT_NEAR(outRate, inRate, 0.05 * inRate);
    }
    EXPECT_EQ(tag(out, "title"), "Morning Song");
    EXPECT_EQ(tag(out, "artist"), "Ana B");
    // The retuning note shows both frequencies with two decimals. It goes under "comment" for WAV
    // and under "RETUNED" for the other formats.
    EXPECT_NE(tag(out, c.noteKey).find("A4 438.50 Hz to 432.00 Hz"), std::string::npos)
        << out.dump();
    EXPECT_EQ(hasCover(out), c.cover);
    // A 0.1-cent tolerance confirms that the output's sine now sits at 432 Hz.
    EXPECT_NEAR(centsFrom(432.0, sineFrequency(output)), 0.0, 0.1);
}

// The "ogg" case stores FLAC audio in an Ogg container, in mono and without a cover, so the codec
// is kept separate from the container.
INSTANTIATE_TEST_SUITE_P(
    Formats, FileFormats,
    testing::Values(
        FormatCase{"flac", {"-c:a", "flac"}, 2, true, "flac", "RETUNED"},
        FormatCase{"mp3", {"-c:a", "libmp3lame", "-b:a", "160k"}, 2, true, "mp3", "RETUNED"},
        FormatCase{"wav", {"-c:a", "pcm_s24le"}, 2, false, "pcm_s24le", "comment"},
        FormatCase{"ogg", {"-c:a", "flac"}, 1, false, "flac", "RETUNED"}),
    [](const auto &info) { return std::string(info.param.extension); });

TEST(RetunedFiles, OutputExtensionChoosesTheFormat)
{
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "sine.wav", 438.5, 2.0);
    // The input is WAV each time, so only the -o extension can make the output FLAC or MP3.
    for (const auto &[name, codec] : {std::pair{"out.flac", "flac"}, std::pair{"out.mp3", "mp3"}}) {
        const auto run = runRetune({"--from", "438.5", "-o", (folder / name).string(), input.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ((*audioStream(probe(folder / name)))["codec_name"], codec);
    }
}

TEST(RetunedFiles, ExistingOutputIsKeptWithoutForce)
{
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "song.wav", 438.5, 2.0);
    const auto output = folder / "song.432.wav";
    std::ofstream(output) << "keep me";

    const auto refused = runRetune({"--from", "438.5", input.string()});
    EXPECT_EQ(refused.status, 1);
    // Without --force the run exits 1, names the input with the keyword "exists", and leaves the
    // old output byte for byte.
    EXPECT_NE(refused.err.find("selvane-retune: " + input.string() + ": exists"), std::string::npos)
        << refused.err;
    EXPECT_EQ(contents(output), "keep me");

    // With --force the same output is replaced, and its sine now measures 432 Hz.
    const auto forced = runRetune({"--force", "--from", "438.5", input.string()});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_NEAR(centsFrom(432.0, sineFrequency(output)), 0.0, 0.1);
}

// Scripts match the keyword: the JSON line says "exists", byte for byte.
TEST(RetunedFiles, ExistingOutputIsAnExistsErrorInJson)
{
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "song.wav", 438.5, 1.0);
    const auto output = folder / "song.432.wav";
    std::ofstream(output) << "keep me";
    const auto run = runRetune({"--json", "--from", "438.5", input.string()});
    EXPECT_EQ(run.status, 1);
    // The raw substring also fixes the key order: "error" must come directly before "message".
    EXPECT_NE(run.out.find(R"("error":"exists","message":)"), std::string::npos) << run.out;
    // Parsing all of the output as one JSON value holds only if exactly one line was written.
    const auto line = nlohmann::json::parse(run.out);
    EXPECT_EQ(line["output"], output.string());
    EXPECT_EQ(line["message"], output.string() + " already exists; --force replaces it");
    EXPECT_EQ(contents(output), "keep me");
}

TEST(RetunedFiles, InputIsNeverWritten)
{
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "song.wav", 438.5, 2.0);
    const std::string before = contents(input);
    // Naming the input itself as -o is refused even with --force: the input keeps its bytes and no
    // temporary file is left.
    const auto run = runRetune({"--force", "--from", "438.5", "-o", input.string(), input.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("would overwrite"), std::string::npos) << run.err;
    EXPECT_EQ(contents(input), before);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"song.wav"});
}

TEST(RetunedFiles, FailingFileLeavesNothingAndTheOthersAreDone)
{
    testaudio::TempFolder folder;
    writeSine(folder / "a.wav", 438.5, 2.0);
    // The file starts like a WAV but holds only text, so it fails before any output is begun.
    std::ofstream(folder / "b.wav") << "RIFF, but not a sound in it";
    writeSine(folder / "c.wav", 438.5, 2.0);
    // A stream cut short in its data: decoding fails partway through writing.
    const auto whole = writeSine(folder / "whole.wav", 438.5, 4.0);
    testaudio::convertWithFfmpeg(whole, folder / "d.flac");
    fs::remove(whole);
    // Cutting the FLAC to half its size keeps a valid start, so decoding fails partway through,
    // after writing has begun.
    fs::resize_file(folder / "d.flac", fs::file_size(folder / "d.flac") / 2);

    // The two good files are still written while two files fail, so the run as a whole exits 1.
    const auto run = runRetune({"--jobs", "2", "--from", "438.5", folder.path().string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("b.wav"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("d.flac"), std::string::npos) << run.err;
    // Neither failing file leaves an output or a temporary file behind.
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"a.432.wav", "a.wav", "b.wav", "c.432.wav", "c.wav", "d.flac"}));
}

TEST(RetunedFiles, UnreliableInputIsRefusedUnlessATuningIsGiven)
{
    testaudio::TempFolder folder;
    // Noise has no tuning to measure, so without --from there is nothing to shift from.
    const auto input = writeNoise(folder / "noise.wav", 3.0);

    const auto refused = runRetune({input.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("noise.wav: no reliable tuning"), std::string::npos) << refused.err;
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"noise.wav"});

    // A given --from replaces the measurement, so the same noise is written.
    const auto given = runRetune({"--from", "440", input.string()});
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_TRUE(fs::exists(folder / "noise.432.wav"));
}

TEST(RetunedFiles, DryRunWritesNothing)
{
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "song.wav", 438.5, 2.0);
    const auto run = runRetune({"--dry-run", "--from", "438.5", input.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // A dry run prints the exact line it would act on, with the shift −25.85 cents as worked out
    // above, and creates nothing.
    EXPECT_EQ(run.out, input.string() + ": 438.5 Hz as given -> 432.0 Hz (shift -25.85 cents), would write " +
                           (folder / "song.432.wav").string() + "\n");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"song.wav"});
}

TEST(RetunedFiles, OutputFolderMirrorsTheTree)
{
    testaudio::TempFolder folder;
    fs::create_directories(folder / "music" / "album");
    writeSine(folder / "music" / "album" / "one.wav", 438.5, 1.0);
    writeSine(folder / "music" / "two.wav", 438.5, 1.0);
    // With --out-dir, paths under the given folder are mirrored below it, and outputs keep the
    // input's file name with no target label.
    const auto run = runRetune({"--from", "438.5", "--out-dir", (folder / "out").string(),
                                (folder / "music").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(folder / "out" / "album" / "one.wav"));
    EXPECT_TRUE(fs::exists(folder / "out" / "two.wav"));
}

} // namespace

namespace {

// Ctrl-C while a file is being written: the program stops, says so, exits
// 130 and leaves neither the output nor its temporary file.
TEST(RetunedFiles, InterruptionLeavesNothingBehind)
{
    testaudio::TempFolder folder;
    // Sixty seconds of audio keeps the program writing long enough to interrupt it partway
    // through.
    const auto input = writeSine(folder / "long.wav", 438.5, 60.0);
    const std::string program = SELVANE_RETUNE, from = "--from", hz = "438.5";
    const std::string path = input.string();
    // posix_spawn takes non-const char pointers, so the strings are cast; they outlive the spawn,
    // and the array ends with nullptr as exec requires.
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(from.c_str()),
                    const_cast<char *>(hz.c_str()), const_cast<char *>(path.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);

    // Waits for the hidden temporary output to appear, then interrupts.
    bool writing = false;
    // Polls up to 600 times at 10 ms, about 6 s, for a name starting with '.', which is the hidden
    // temporary output.
    for (int i = 0; i < 600 && !writing; ++i) {
        for (const std::string &name : namesIn(folder.path()))
            writing = writing || name.front() == '.';
        if (!writing)
            ::usleep(10000);
    }
    ::kill(pid, SIGINT);
    int status = 0;
    // The child is reaped before anything is asserted, so a failed assertion cannot leave it
    // running.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(writing);
    // The program must handle SIGINT and exit on its own rather than be killed by it; 130 is 128
    // plus SIGINT's number, 2.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    // Only the input remains: neither the output nor its temporary file was left by the
    // interruption.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"long.wav"});
}

} // namespace
