// What selvane-retune says when something goes wrong, and what it leaves:
// a full disk, folders it cannot make, names it should not take, long
// names, targets an octave away.

#include "RetuneProcess.h"
#include "RetuneTestSupport.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace selvane;
using namespace selvane::retunetest;

namespace {

namespace fs = std::filesystem;

// A sox tone of `seconds` at `hz`, stereo 44.1 kHz.
fs::path soxTone(const fs::path &path, double hz, double seconds = 3.0)
{
    runSox({"-n", "-r", "44100", "-c", "2", "-b", "16", path.string(), "synth",
            std::to_string(seconds), "sine", std::to_string(hz)});
    return path;
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The disk filling up while the output is written: a failure to write,
// never the input's corruption, and nothing left.
struct FullDiskCase {
    const char *name;
    const char *extension; // of the input, and so of the output
    std::vector<std::string> arguments;
};

void PrintTo(const FullDiskCase &c, std::ostream *out)
{
    *out << c.name;
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, SaysItCannotWriteAndLeavesNothing)
{
    testaudio::TempFolder folder;
    const fs::path input = soxTone(folder / (std::string("song.") + GetParam().extension), 438.5);
    std::vector<std::string> arguments = GetParam().arguments;
    arguments.insert(arguments.end(), {"--from", "438.5", "--out-dir",
                                       (folder / "new" / "album").string(), input.string()});
    RetuneProcess process(arguments, {.fileSizeBytes = 64 * 1024});
    const int status = process.wait();
    const std::string errors = process.errors();

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
    const fs::path output = folder / "new" / "album" / "song.";
    EXPECT_TRUE(contains(errors, ": cannot write: " + output.string())) << errors;
    EXPECT_TRUE(contains(errors, "File too large")) << errors;
    EXPECT_FALSE(contains(errors, "corrupt stream")) << errors;
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{input.filename().string()});
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FullDisk,
    ::testing::Values(FullDiskCase{"WavResampled", "wav", {"--resample"}},
                    FullDiskCase{"WavKeepTempo", "wav", {"--keep-tempo"}},
                    FullDiskCase{"FlacResampled", "flac", {"--resample"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Names refused before any work, with a message saying why (exit 2).
struct NameCase {
    const char *name;
    std::vector<std::string> arguments; // "IN" stands for the input
    const char *says;
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.name;
}

class RefusedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(RefusedNames, ExitTwoSayingWhyAndWriteNothing)
{
    testaudio::TempFolder folder;
    const fs::path input = soxTone(folder / "in.wav", 438.5, 1.0);
    std::vector<std::string> arguments = {"--from", "438.5"};
    for (const std::string &argument : GetParam().arguments)
        arguments.push_back(argument == "IN" ? "in.wav" : argument);
    // Run inside the folder: a name taken as a path would show up there.
    RetuneProcess process(arguments, {.workingFolder = folder.path()});
    const int status = process.wait();

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << process.errors();
    EXPECT_EQ(process.errors().rfind(std::string("selvane-retune: ") + GetParam().says, 0), 0u)
        << process.errors();
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"in.wav"});
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, RefusedNames,
    ::testing::Values(
        NameCase{"FileAddress", {"-o", "file:///tmp/x.wav", "IN"}, "-o file:///tmp/x.wav is an"},
        NameCase{"HttpAddress", {"-o", "http://host/x.wav", "IN"}, "-o http://host/x.wav is an"},
        NameCase{"UpperCaseScheme", {"-o", "HTTPS://host/x.wav", "IN"}, "-o HTTPS://host/x.wav is"},
        NameCase{"FtpWithoutSlashes", {"-o", "ftp:x.wav", "IN"}, "-o ftp:x.wav is an address"},
        NameCase{"AnyScheme", {"-o", "svn+ssh://host/x.wav", "IN"}, "-o svn+ssh://host/x.wav is"},
        NameCase{"FolderAddress", {"--out-dir", "file:out", "IN"}, "--out-dir file:out is an"},
        NameCase{"FolderIsAFile", {"--out-dir", "IN", "IN"},
                 "--out-dir in.wav is a file, not a folder"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RetuneNames, AnAddressLikeNameIsWrittenWhenItStartsWithDotSlash)
{
    testaudio::TempFolder folder;
    soxTone(folder / "in.wav", 438.5, 1.0);
    RetuneProcess process({"-q", "--from", "438.5", "-o", "./file:x.wav", "in.wav"},
                          {.workingFolder = folder.path()});
    const int status = process.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << process.errors();
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"file:x.wav", "in.wav"}));
}

// Output names near the longest a file name may be (255 bytes): the hidden
// temporary name, longer by eight, must not make a legal one fail, and an
// illegal one fails in plain words.
struct LongNameCase {
    const char *name;
    size_t stemBytes; // of the input; the output adds ".432"
    bool written;
};

void PrintTo(const LongNameCase &c, std::ostream *out)
{
    *out << c.name;
}

class LongNames : public ::testing::TestWithParam<LongNameCase> {};

TEST_P(LongNames, AreWrittenOrRefusedPlainly)
{
    testaudio::TempFolder folder;
    const std::string stem(GetParam().stemBytes, 's');
    const fs::path input = soxTone(folder / (stem + ".wav"), 438.5, 1.0);
    const auto run = runRetune({"-q", "--from", "438.5", input.string()});
    const fs::path output = folder / (stem + ".432.wav");
    if (GetParam().written) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(output));
        EXPECT_EQ(namesIn(folder.path()).size(), 2u);
    } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, ": cannot write: ")) << run.err;
        EXPECT_TRUE(contains(run.err, "File name too long")) << run.err;
        EXPECT_FALSE(contains(run.err, "filesystem error")) << run.err;
        EXPECT_EQ(namesIn(folder.path()).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, LongNames,
                         ::testing::Values(LongNameCase{"TemporaryLongerThanTheLimit", 240, true},
                                         LongNameCase{"OutputAtTheLimit", 247, true},
                                         LongNameCase{"OutputPastTheLimit", 248, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A job that fails takes away the folders it made, and only those.
TEST(RetuneFolders, AFailedFileLeavesNoFolderItMade)
{
    testaudio::TempFolder folder;
    const fs::path whole = soxTone(folder / "whole.wav", 438.5, 2.0);
    // Cut short of the length its header declares: found corrupt while written.
    fs::resize_file(whole, fs::file_size(whole) / 2);
    fs::create_directory(folder / "old");

    const fs::path outputs = folder / "old" / "new" / "deeper";
    const auto run = runRetune({"--from", "438.5", "--out-dir", outputs.string(), whole.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "whole.wav: corrupt stream: ")) << run.err;
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"old", "whole.wav"}));
    EXPECT_TRUE(namesIn(folder / "old").empty());
}

// A folder that cannot be made is named, with the real reason.
TEST(RetuneFolders, AFolderThatCannotBeMadeSaysWhy)
{
    testaudio::TempFolder folder;
    // Readable by all, as the input must be for the user the check runs as.
    const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.path(), readable);
    const fs::path input = soxTone(folder / "song.wav", 438.5, 1.0);
    fs::create_directory(folder / "locked");
    fs::permissions(folder / "locked", readable);
    const fs::path outputs = folder / "locked" / "out" / "album";
    std::string why;
    const bool said = selvane::testing::runUnprivileged(
        [&] {
            const auto run =
                runRetune({"--from", "438.5", "--out-dir", outputs.string(), input.string()});
            return run.status == 1 &&
                   contains(run.err, "song.wav: cannot write: cannot make the folder " +
                                         (folder / "locked" / "out").string() +
                                         ": Permission denied");
        },
        &why);
    EXPECT_TRUE(said) << why;
    EXPECT_TRUE(namesIn(folder / "locked").empty());
}

// The tuning estimate tells A4 within a semitone: an output an octave or a
// semitone from 424..449 Hz meets its target all the same.
struct OctaveCase {
    const char *name;
    const char *from, *to;
    const char *says;
};

void PrintTo(const OctaveCase &c, std::ostream *out)
{
    *out << c.name;
}

class TargetsAway : public ::testing::TestWithParam<OctaveCase> {};

TEST_P(TargetsAway, AreMetWithoutAMiss)
{
    testaudio::TempFolder folder;
    const fs::path input = soxTone(folder / "a.wav", 440.0);
    const auto run = runRetune({"--resample", "--from", GetParam().from, "--to", GetParam().to,
                                input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, GetParam().says)) << run.out;
    EXPECT_FALSE(contains(run.out, "from the target")) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TargetsAway,
    ::testing::Values(OctaveCase{"TwoOctavesUp", "220", "880", "as given -> 880.0 Hz (shift +2400.00 cents)"},
                      OctaveCase{"OctaveDown", "440", "220", "as given -> 220.0 Hz (shift -1200.00 cents)"},
                      OctaveCase{"SemitoneUp", "440", "466.16", "-> 466.2 Hz (shift +99.99 cents)"},
                      OctaveCase{"OctaveAbove432", "440", "864", "-> 864.0 Hz (shift +1168.23 cents)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RetuneHelp, TellsTheExitStatusOfAStop)
{
    const auto help = runRetune({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.out, "130 when stopped")) << help.out;
}

} // namespace
