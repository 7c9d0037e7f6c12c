// selvane-analyze as users run it: output formats, order, exit statuses,
// errors on standard error, the progress bar, and the files left untouched.

#include "ProgramRun.h"
#include "TestAudio.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace selvane::cli {
namespace {

namespace ta = selvane::testaudio;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Puts the program's own path first; standard error is piped unless the caller asks for a
// terminal.
ta::ProgramResult analyze(std::vector<std::string> arguments,
                          ta::ErrorStream errorStream = ta::ErrorStream::Pipe)
{
    arguments.insert(arguments.begin(), SELVANE_ANALYZE);
    return ta::runProgram(arguments, errorStream);
}

// Splits on newlines; a final newline adds no empty line.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A single partial of amplitude 0.5, lasting 2 s unless given otherwise.
void writeSine(const fs::path &path, double frequency, double seconds = 2.0)
{
    ta::ToneSpec tone;
    tone.partials = {{frequency, 0.5}};
    tone.seconds = seconds;
    ta::writeWav(path, ta::makeTone(tone), tone.rate, tone.channels);
}

// A small library: two tunings, a short clip, a broken file and a
// non-audio file the folder walk passes over.
class Library : public ::testing::Test {
protected:
    // The comma and quotes in the first name exercise CSV quoting. The 0.4 s clip is shorter than
    // one transform, and cover.jpg must be passed over by the folder walk.
    Library()
    {
        fs::create_directories(folder / "album");
        writeSine(folder / "album" / "1 tuned, \"432\".wav", 432);
        writeSine(folder / "album" / "2 standard.wav", 440);
        writeSine(folder / "album" / "3 short.wav", 432, 0.4);
        std::ofstream(folder / "album" / "4 broken.mp3") << "not really an mp3";
        std::ofstream(folder / "album" / "cover.jpg") << "jpeg";
    }

    fs::path album(const std::string &name) const { return folder / "album" / name; }

    ta::TempFolder folder;
};

TEST_F(Library, TextGivesOneLinePerFileInArgumentOrder)
{
    // Even with three jobs, output follows argument order. The folder expands to its three good
    // files in place, and the repeated file is analysed each time it is named.
    const auto run = analyze({"--jobs", "3", album("2 standard.wav").string(),
                              (folder / "album").string(), album("2 standard.wav").string()});
    // 1.49 s is 65536 / 44100 ≈ 1.486 s. The tuned file's cents are 1200 × log2(432 / 440) ≈
    // -31.77, printed as -31.8.
    const std::string standard = ": A4 = 440.00 ± 0.01 Hz (0.0 c), No432, 1.49 s analysed, "
                                 "confidence 1.00, reference 441.4011 Hz";
    // One broken file makes the status 1, though the other files were analysed.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(linesOf(run.out),
              (std::vector<std::string>{
                  album("2 standard.wav").string() + standard,
                  album("1 tuned, \"432\".wav").string() +
                      ": A4 = 432.00 ± 0.01 Hz (-31.8 c), 432, 1.49 s analysed, confidence 1.00, "
                      "reference 433.3006 Hz",
                  album("2 standard.wav").string() + standard,
                  album("3 short.wav").string() +
                      ": no steady pitch, No432, 0.40 s analysed (shorter than one transform, "
                      "zero-padded), reference 433.3006 Hz",
                  album("2 standard.wav").string() + standard}));
    // The broken file appears only on standard error, as one line starting with the program name
    // and its path.
    const auto errors = linesOf(run.err);
    ASSERT_EQ(errors.size(), 1u) << run.err;
    EXPECT_EQ(errors[0].rfind("selvane-analyze: " + album("4 broken.mp3").string() + ": ", 0), 0u)
        << errors[0];
}

TEST_F(Library, JsonGivesOneObjectPerFile)
{
    // Although one second is asked for, two whole transforms are analysed: 65536 / 44100 ≈ 1.486
    // s.
    const auto run = analyze({"--json", "--seconds", "1", (folder / "album").string()});
    EXPECT_EQ(run.status, 1);
    const auto lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;

    const Json tuned = Json::parse(lines[0]);
    EXPECT_EQ(tuned["path"], album("1 tuned, \"432\".wav").string());
    EXPECT_EQ(tuned["reference"], 433.3006);
    EXPECT_EQ(tuned["reference_text"], "433.3006");
    EXPECT_EQ(tuned["verdict"], "432");
    EXPECT_EQ(tuned["transforms"], 2);
    EXPECT_DOUBLE_EQ(tuned["seconds_analysed"].get<double>(), 65536.0 / 44100);
    EXPECT_EQ(tuned["zero_padded"], false);
    EXPECT_DOUBLE_EQ(tuned["source_duration"].get<double>(), 2.0);
    EXPECT_EQ(tuned["sample_rate"], 44100);
    EXPECT_EQ(tuned["channels"], 1);
    EXPECT_EQ(tuned["reference_verdict"], "432");
    EXPECT_EQ(tuned["tuning"], Json::parse(R"({"a4_hz": 432.0, "cents": -31.77, "uncertainty_cents": 0.05,
                                               "confidence": 1.0, "reliable": true, "no_signal": false,
                                               "changes": false, "change": null})"));
    // Exactly twelve keys, so no field beyond those checked slips in; a failed file has just path,
    // error and message.
    EXPECT_EQ(tuned.size(), 12u);

    EXPECT_EQ(Json::parse(lines[1])["verdict"], "No432");
    EXPECT_EQ(Json::parse(lines[1])["tuning"]["cents"], 0.0);
    const Json shortClip = Json::parse(lines[2]);
    EXPECT_EQ(shortClip["zero_padded"], true);
    // One transform is too little to claim a tuning, so the verdict is
    // No432 whatever the reference search found.
    EXPECT_EQ(shortClip["tuning"], Json::parse(R"({"a4_hz": null, "cents": null, "uncertainty_cents": null,
                                                   "confidence": 0.0, "reliable": false,
                                                   "no_signal": false, "changes": false,
                                                   "change": null})"));
    EXPECT_EQ(shortClip["verdict"], "No432");
    EXPECT_EQ(shortClip["reference_verdict"], "432");

    const Json broken = Json::parse(lines[3]);
    EXPECT_EQ(broken["path"], album("4 broken.mp3").string());
    EXPECT_TRUE(broken["error"].is_string());
    EXPECT_TRUE(broken["message"].is_string());
    EXPECT_EQ(broken.size(), 3u);
}

TEST_F(Library, CsvHasAHeaderAndQuotesWhereNeeded)
{
    const auto run = analyze({"--csv", album("1 tuned, \"432\".wav").string(),
                              album("4 broken.mp3").string()});
    EXPECT_EQ(run.status, 1);
    const auto lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0], "path,reference,verdict,transforms,seconds_analysed,zero_padded,"
                        "source_duration,sample_rate,channels,error,message,tuning_a4_hz,"
                        "tuning_cents,tuning_confidence,tuning_reliable,tuning_uncertainty_cents,"
                        "reference_verdict,no_signal,tuning_changes,tuning_change_from_a4_hz,"
                        "tuning_change_to_a4_hz,tuning_change_at_seconds");
    // The path is quoted because it holds a comma, and its inner quotes are doubled.
    // seconds_analysed keeps full precision, while the tuning figures are printed with two
    // decimals.
    EXPECT_EQ(lines[1], "\"" + album("1 tuned, \"\"432\"\".wav").string() +
                            "\",433.3006,432,2,1.486077097505669,false,2,44100,1,,,432.00,-31.77,"
                            "1.00,true,0.05,432,false,false,,,");
    // After the path, nine commas leave the eight result fields empty before the error, and the
    // last tuning fields are empty too.
    EXPECT_EQ(lines[2].rfind(album("4 broken.mp3").string() + ",,,,,,,,,", 0), 0u) << lines[2];
    EXPECT_TRUE(lines[2].ends_with(",,,,")) << lines[2];
}

TEST_F(Library, NothingReadIsChanged)
{
    std::map<fs::path, std::pair<std::string, struct timespec>> before;
    // Records the content and modification time of every regular file, down to nanoseconds, so
    // that even a rewrite with the same bytes would show.
    auto snapshot = [&] {
        std::map<fs::path, std::pair<std::string, struct timespec>> files;
        for (const auto &entry : fs::recursive_directory_iterator(folder.path())) {
            if (!entry.is_regular_file())
                continue;
            struct stat info {};
            ::stat(entry.path().c_str(), &info);
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path()] = {std::string(std::istreambuf_iterator<char>(in), {}),
                                   info.st_mtim};
        }
        return files;
    };
    before = snapshot();
    analyze({"--json", (folder / "album").string()});
    const auto after = snapshot();
    ASSERT_EQ(after.size(), before.size());
    for (const auto &[path, content] : before) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(after.at(path).first, content.first);
        EXPECT_EQ(after.at(path).second.tv_nsec, content.second.tv_nsec);
        EXPECT_EQ(after.at(path).second.tv_sec, content.second.tv_sec);
    }
}

TEST_F(Library, ProgressBarOnlyOnATerminal)
{
    const std::vector<std::string> files = {album("1 tuned, \"432\".wav").string(),
                                            album("2 standard.wav").string()};
    const auto piped = analyze(files);
    // With standard error piped, nothing is written there at all.
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");

    const auto terminal = analyze(files, ta::ErrorStream::Terminal);
    EXPECT_EQ(terminal.status, 0);
    EXPECT_NE(terminal.err.find("100%  done  2/2"), std::string::npos) << terminal.err;
    // The bar goes to standard error only; standard output still has one line per file.
    EXPECT_EQ(linesOf(terminal.out).size(), 2u);

    // A single file shows how far its decoding has come, and its name.
    const auto single = analyze({files[0]}, ta::ErrorStream::Terminal);
    EXPECT_NE(single.err.find("0/1 done, 1 tuned, \"432\".wav"), std::string::npos) << single.err;
}

TEST_F(Library, QuietOrADumbTerminalShowsNoBarButStillTheErrors)
{
    const std::vector<std::string> files = {album("2 standard.wav").string(),
                                            album("4 broken.mp3").string()};
    const std::string brokenError = "selvane-analyze: " + album("4 broken.mp3").string() + ": ";
    // Each run must show no bar but still report the broken file, with its error first on standard
    // error.
    for (const std::vector<std::string> &run :
         {std::vector<std::string>{SELVANE_ANALYZE, "-q"}, std::vector<std::string>{SELVANE_ANALYZE, "--quiet"},
          std::vector<std::string>{"/usr/bin/env", "TERM=dumb", SELVANE_ANALYZE}}) {
        std::vector<std::string> argv = run;
        argv.insert(argv.end(), files.begin(), files.end());
        const auto result = ta::runProgram(argv, ta::ErrorStream::Terminal);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.find('%'), std::string::npos) << result.err;
        EXPECT_EQ(result.err.rfind(brokenError, 0), 0u) << result.err;
        EXPECT_EQ(linesOf(result.out).size(), 1u);
    }
}

// find ... -print0 | selvane-analyze --files-from - -0: names with blanks,
// quotes and new lines arrive whole; paths on the command line come first.
TEST_F(Library, PathsFromStandardInputOrAListFile)
{
    // A name with a newline survives only when names are separated by NUL bytes.
    const fs::path odd = folder / "new\nline.wav";
    writeSine(odd, 432);
    // In sh -c, $0 is the program and $1 to $3 the arguments. printf writes $1 and $2 each
    // followed by a NUL into the program, and $3 is given on the command line.
    const std::string pipeline = "printf '%s\\0' \"$1\" \"$2\" | \"$0\" --json --files-from - -0 \"$3\"";
    const auto fromStdin = ta::runProgram({"/bin/sh", "-c", pipeline, SELVANE_ANALYZE, odd.string(),
                                           album("1 tuned, \"432\".wav").string(),
                                           album("2 standard.wav").string()});
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
    const auto lines = linesOf(fromStdin.out);
    ASSERT_EQ(lines.size(), 3u) << fromStdin.out;
    // The command-line path comes first, then the names from standard input in the order they were
    // written.
    EXPECT_EQ(Json::parse(lines[0])["path"], album("2 standard.wav").string());
    EXPECT_EQ(Json::parse(lines[1])["path"], odd.string());
    EXPECT_EQ(Json::parse(lines[2])["path"], album("1 tuned, \"432\".wav").string());

    std::ofstream(folder / "list.txt") << album("2 standard.wav").string() << "\n\n"
                                       << (folder / "album").string() << "\n";
    const auto fromFile = analyze({"--files-from", (folder / "list.txt").string()});
    EXPECT_EQ(fromFile.status, 1) << "the folder holds a broken file";
    // Four lines: the named file and the folder's three good files; the blank line in the list
    // adds no result line.
    EXPECT_EQ(linesOf(fromFile.out).size(), 4u) << fromFile.out;

    const auto emptyList = ta::runProgram({"/bin/sh", "-c", "\"$0\" --files-from - </dev/null", SELVANE_ANALYZE});
    // An empty list is nothing to do, so the status is 0 and nothing is printed.
    EXPECT_EQ(emptyList.status, 0) << "an empty list is nothing to do";
    EXPECT_EQ(emptyList.out, "");
}

TEST(CommandLine, FolderContentsInNaturalOrder)
{
    ta::TempFolder folder;
    for (const char *name : {"t10.wav", "t2.wav", "t1.wav"})
        writeSine(folder / name, 432, 0.2);
    const auto run = analyze({"--csv", folder.path().string()});
    const auto lines = linesOf(run.out);
    // A header line and three rows, sorted naturally: t1, t2, t10 rather than the plain byte order
    // t1, t10, t2.
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[1].rfind((folder / "t1.wav").string() + ",", 0), 0u);
    EXPECT_EQ(lines[2].rfind((folder / "t2.wav").string() + ",", 0), 0u);
    EXPECT_EQ(lines[3].rfind((folder / "t10.wav").string() + ",", 0), 0u);
}

TEST(CommandLine, FileNamesThatAreNotUtf8StillGiveValidJson)
{
    ta::TempFolder folder;
    // The byte 0xE9 on its own is not valid UTF-8. JSON output must be UTF-8, so the path comes
    // back with that byte replaced by U+FFFD, bytes EF BF BD.
    const fs::path odd = folder / "caf\xe9.wav";
    writeSine(odd, 432);
    const auto run = analyze({"--json", odd.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const Json result = Json::parse(run.out);
    EXPECT_EQ(result["path"], (folder / "caf\xef\xbf\xbd.wav").string());
    EXPECT_EQ(result["verdict"], "432");
}

TEST(CommandLine, AllFilesAnalysedExitsZero)
{
    ta::TempFolder folder;
    writeSine(folder / "a.wav", 432);
    const auto run = analyze({"--offset", "1", (folder / "a.wav").string()});
    EXPECT_EQ(run.status, 0);
    // An offset of 1 s leaves 1 s of the 2 s file. That covers one transform, 32768 / 44100 ≈ 0.74
    // s, which is too little to claim a tuning, yet status is still 0 because the file was
    // analysed.
    EXPECT_EQ(run.out, (folder / "a.wav").string() +
                           ": no steady pitch, No432, 0.74 s analysed, reference 433.3006 Hz\n");
}

TEST(CommandLine, WrongArgumentsExitTwo)
{
    // Every list must be refused with status 2. These include no input at all, jobs or seconds out
    // of range or not numbers, 1e39 seconds (larger than a float can hold), a negative offset,
    // both formats at once, an unknown option, -0 without --files-from, and a list file that
    // cannot be opened.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"--jobs", "0", "a.wav"},
        {"--jobs", "many", "a.wav"},
        {"--json", "--csv", "a.wav"},
        {"--seconds", "0", "a.wav"},
        {"--seconds", "-5", "a.wav"},
        {"--seconds", "nan", "a.wav"},
        {"--seconds", "inf", "a.wav"},
        {"--seconds", "1e39", "a.wav"},
        {"--offset", "-1", "a.wav"},
        {"--loud", "a.wav"},
        {"-0", "a.wav"},
        {"--files-from", "/nonexistent/list.txt"},
    };
    for (const auto &arguments : wrong) {
        const auto run = analyze(arguments);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments);
        EXPECT_EQ(run.out, "");
        // A refusal writes nothing to standard output and starts its message on standard error
        // with the program name.
        EXPECT_EQ(run.err.rfind("selvane-analyze: ", 0), 0u) << run.err;
    }
}

TEST(CommandLine, HelpAndVersion)
{
    const auto help = analyze({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: selvane-analyze"), std::string::npos) << help.out;
    // The help text must mention every option and the exit statuses.
    for (const char *option : {"--seconds", "--offset", "--jobs", "--json", "--csv", "--files-from",
                               "--null", "--quiet", "Exit status"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    const auto version = analyze({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version line is the program name and the version the build defines, then a newline.
    EXPECT_EQ(version.out, "selvane-analyze " SELVANE_VERSION "\n");
}

} // namespace
} // namespace selvane::cli
