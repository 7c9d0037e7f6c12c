// The window program's command line: files and folders to check, Qt's own
// options passed over, information options and usage errors.
#include "WindowCommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace selvane {
namespace {

namespace fs = std::filesystem;

struct ArgumentsCase {
    std::vector<const char *> arguments; // after the program's name
    // Status 0 stands for an information option and 2 for a usage error. Anything from 0 up makes
    // the test skip the path check.
    int status;                          // -1: go on with `paths`
    std::vector<fs::path> paths;         // relative ones are taken from the current folder
    const char *error;                   // the start of the usage error
};

class WindowArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(WindowArgumentsTest, GivesPathsOrTheStatus)
{
    const ArgumentsCase &c = GetParam();
    // The program name is prepended, so each case lists only what follows it.
    std::vector<const char *> argv{"selvane"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::ostringstream out, err;
    const auto parsed = parseWindowArguments(static_cast<int>(argv.size()), argv.data(), out, err);
    if (c.status >= 0) {
        ASSERT_TRUE(std::holds_alternative<int>(parsed));
        EXPECT_EQ(std::get<int>(parsed), c.status);
        // rfind at position 0 checks that the text starts with the prefix. An empty error prefix
        // matches any output.
        EXPECT_EQ(err.str().rfind(c.error, 0), 0u) << err.str();
        if (c.status == 2) {
            // Only usage errors must point to --help.
            EXPECT_NE(err.str().find("Try 'selvane --help'"), std::string::npos);
        }
        return;
    }
    ASSERT_TRUE(std::holds_alternative<WindowArguments>(parsed)) << err.str();
    std::vector<fs::path> expected;
    // Each expected path is made absolute from the current folder before comparing, matching what
    // the parser returns.
    for (const fs::path &path : c.paths)
        expected.push_back(fs::absolute(path));
    EXPECT_EQ(std::get<WindowArguments>(parsed).paths, expected);
    EXPECT_TRUE(out.str().empty());
    EXPECT_TRUE(err.str().empty());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, WindowArgumentsTest,
    ::testing::Values(
        ArgumentsCase{{}, -1, {}, ""},
        ArgumentsCase{{"song.flac", "/music/album"}, -1, {"song.flac", "/music/album"}, ""},
        ArgumentsCase{{"-platform", "offscreen", "a.wav", "--style=fusion", "-reverse"}, -1, {"a.wav"}, ""},
        ArgumentsCase{{"--platform", "xcb", "b.ogg"}, -1, {"b.ogg"}, ""},
        ArgumentsCase{{"--", "-x.wav", "--help"}, -1, {"-x.wav", "--help"}, ""},
        ArgumentsCase{{"-"}, -1, {"-"}, ""},
        ArgumentsCase{{"--help", "-V"}, 0, {}, ""},
        ArgumentsCase{{"song.flac", "--version"}, 0, {}, ""},
        ArgumentsCase{{"-V"}, 2, {}, "selvane: unknown option '-V'"},
        ArgumentsCase{{"song.flac", "--jobs=2"}, 2, {}, "selvane: unknown option '--jobs=2'"},
        ArgumentsCase{{"-platform"}, 2, {}, "selvane: option '-platform' needs a value"}),
    [](const auto &info) { return "CommandLine" + std::to_string(info.index); });

TEST(WindowArguments, HelpTellsHowFilesAreOpened)
{
    const char *argv[] = {"selvane", "--help"};
    std::ostringstream out, err;
    parseWindowArguments(2, argv, out, err);
    // The usage line must open the help text, and the text must mention the File > Open menu.
    EXPECT_EQ(out.str().rfind("Usage: selvane [OPTION]... [FILE]...\n", 0), 0u) << out.str();
    EXPECT_NE(out.str().find("File > Open"), std::string::npos);
}

} // namespace
} // namespace selvane
