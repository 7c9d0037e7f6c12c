// selvane-retune's command line: usage errors, the JSON lines, help.

#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using namespace selvane;
using namespace selvane::retunetest;

namespace {

// One usage-error case: a name for the test, the arguments, and text that the error message must
// contain. An empty says matches any message, because find of "" returns 0.
struct UsageCase {
    const char *name;
    std::vector<std::string> arguments; // "IN" stands for an existing input
    const char *says = "";              // what the message must name
};

// Prints only the case name, so a failing case is reported by name rather than as raw bytes.
void PrintTo(const UsageCase &c, std::ostream *out)
{
    *out << c.name;
}

class UsageErrors : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitTwoWithAMessageAndWriteNothing)
{
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "in.wav", 438.5, 1.0);
    writeSine(folder / "other.wav", 438.5, 1.0);
    std::vector<std::string> arguments;
    // "IN" and "OTHER" become the two files written into the temporary folder, and every other
    // argument passes through unchanged.
    for (const std::string &argument : GetParam().arguments)
        arguments.push_back(argument == "IN" ? input.string()
                            : argument == "OTHER" ? (folder / "other.wav").string()
                                                  : argument);
    const auto run = runRetune(arguments);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err.rfind("selvane-retune: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    // The folder still holds just the two inputs, so a usage error writes no output and no
    // temporary file.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"in.wav", "other.wav"}));
}

// The lambda turns each case's name into its test's name, so the names must stay unique and valid
// as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrors,
    testing::Values(UsageCase{"NoPaths", {}, "no files or folders given"},
                    UsageCase{"ToNotANumber", {"--to", "high", "IN"}},
                    UsageCase{"ToNotATuning", {"--to", "5000", "IN"}},
                    UsageCase{"FromNaN", {"--from", "nan", "IN"}},
                    UsageCase{"BothMethods", {"--keep-tempo", "--resample", "IN"}},
                    UsageCase{"OutputAndFolder", {"-o", "x.wav", "--out-dir", "y", "IN"}},
                    UsageCase{"OneOutputForTwoFiles", {"-o", "x.wav", "IN", "OTHER"}},
                    UsageCase{"OutputFolderIsAFile", {"--out-dir", "IN", "OTHER"}},
                    UsageCase{"NoJobs", {"--jobs", "0", "IN"}},
                    UsageCase{"UnknownOption", {"--speed", "IN"}, "--speed"},
                    UsageCase{"UnknownOptionWithoutPaths", {"--bogus"}, "--bogus"},
                    UsageCase{"StandardInputWithoutOutput", {"-"}, "needs -o"},
                    UsageCase{"StandardInputTwice", {"-o", "x.wav", "-", "-"}, "more than once"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RetuneCommand, JsonLinesForResultsAndFailures)
{
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "song.wav", 438.5, 2.0);
    const auto missing = folder / "missing.wav";
    // One readable input and one absent path: the run exits 1 because one file failed, yet the
    // readable file still gets its own result line first.
    const auto run = runRetune({"--json", "--resample", "--from", "438.5", input.string(),
                                missing.string()});
    EXPECT_EQ(run.status, 1);
    std::istringstream lines(run.out);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);

    const auto result = nlohmann::json::parse(first);
    EXPECT_EQ(result["path"], input.string());
    EXPECT_EQ(result["output"], (folder / "song.432.wav").string());
    EXPECT_EQ(result["method"], "resample");
    EXPECT_EQ(result["from"], "given");
    EXPECT_DOUBLE_EQ(result["from_hz"].get<double>(), 438.5);
    EXPECT_DOUBLE_EQ(result["to_hz"].get<double>(), 432.0);
    // 1200 × log2(432 / 438.5) = 1200 × −0.02154 ≈ −25.85, and comparing exactly only works
    // because the figure is rounded to two decimals before it is printed.
    EXPECT_EQ(result["shift_cents"].get<double>(), -25.85);
    EXPECT_EQ(result["written"], true);
    EXPECT_TRUE(result["output_tuning"].contains("reliable"));
    // Measured figures come to two decimals, as selvane-analyze gives them.
    EXPECT_FALSE(std::regex_search(first, std::regex(R"(:-?[0-9]+\.[0-9]{3,}[,}])"))) << first;

    const auto failure = nlohmann::json::parse(second);
    EXPECT_EQ(failure["path"], missing.string());
    // The failed path's line carries the same keyword that reasonKeyword gives for Missing.
    EXPECT_EQ(failure["error"], "missing");
}

// A pipe is read once into a file of its own, then measured and written
// as a file would be; its line names it "-".
TEST(RetuneCommand, StandardInputToTheOutputNamed)
{
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "in.wav", 440.0, 3.0);
    // Inside the shell, $0 is the program, $1 the input and $2 the output; cat feeds the input
    // through a pipe, so the program reads "-" from standard input, not from a file.
    const auto run = testaudio::runProgram(
        {"/bin/sh", "-c", "cat \"$1\" | \"$0\" --resample -o \"$2\" -", SELVANE_RETUNE,
         input.string(), (folder / "out.flac").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Standard input has no path, so its line starts with "-" in the place where a file's path
    // would go.
    EXPECT_EQ(run.out.rfind("-: 440.0 Hz -> 432.0 Hz", 0), 0u) << run.out;
    EXPECT_NEAR(centsFrom(432.0, sineFrequency(folder / "out.flac")), 0.0, 0.5);
    // Only the input and the named output remain, so whatever the pipe was read into is not left
    // in this folder.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"in.wav", "out.flac"}));
}

TEST(RetuneCommand, TargetNamesTheDefaultOutput)
{
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "song.wav", 440.0, 1.0);
    // A fractional target names the default output with the same label as targetLabel, here
    // "435.5".
    const auto run = runRetune({"--from", "440", "--to", "435.5", input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "song.435.5.wav"));
}

TEST(RetuneCommand, HelpAndVersionExitZero)
{
    const auto help = runRetune({"--help"});
    EXPECT_EQ(help.status, 0);
    // Help goes to standard output and starts with the usage line; version is exactly the program
    // name and the build's SELVANE_VERSION.
    EXPECT_EQ(help.out.rfind("Usage: selvane-retune [OPTIONS] PATH...\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--keep-tempo"), std::string::npos);
    const auto version = runRetune({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "selvane-retune " SELVANE_VERSION "\n");
}

} // namespace
