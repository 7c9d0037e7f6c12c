// "-" and /dev/stdin read the program's standard input: a pipe as a stream,
// a file sent to it as that file; named once in a batch.

#include "ProgramRun.h"
#include "TestAudio.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace selvane::cli {
namespace {

namespace ta = selvane::testaudio;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Runs a shell command line with the program as $0 and `arguments` as $1...
ta::ProgramResult shell(const std::string &line, const std::vector<std::string> &arguments)
{
    std::vector<std::string> argv = {"/bin/sh", "-c", line, SELVANE_ANALYZE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ta::runProgram(argv);
}

class StandardInput : public ::testing::Test {
protected:
    StandardInput()
    {
        for (const char *name : {"piece.ogg", "piece.flac", "piece.wav"})
            ta::writePluckedChord(folder, name, 432.0);
    }

    // The JSON result for `path` read directly, without its path.
    Json direct(const std::string &name) const
    {
        const auto run = ta::runProgram({SELVANE_ANALYZE, "--json", (folder / name).string()});
        EXPECT_EQ(run.status, 0) << run.err;
        Json result = Json::parse(run.out);
        result.erase("path");
        return result;
    }

    ta::TempFolder folder;
};

// Through a pipe the container cannot be measured, so its length is the
// decoded one; the audio, and so the result, is the same.
TEST_F(StandardInput, APipeReadsAsTheFileDoes)
{
    for (const char *name : {"piece.ogg", "piece.flac", "piece.wav"}) {
        for (const char *dash : {"-", "/dev/stdin"}) {
            SCOPED_TRACE(std::string(name) + " as " + dash);
            const auto run =
                shell("cat \"$1\" | \"$0\" --json \"$2\"", {(folder / name).string(), dash});
            ASSERT_EQ(run.status, 0) << run.err;
            Json result = Json::parse(run.out);
            EXPECT_EQ(result.at("path"), dash);
            result.erase("path");
            Json expected = direct(name);
            for (Json *json : {&result, &expected})
                json->erase("source_duration");
            EXPECT_EQ(result, expected);
        }
    }
}

TEST_F(StandardInput, AFileSentToItIsThatFile)
{
    const auto run = shell("\"$0\" --json - <\"$1\"", {(folder / "piece.flac").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    Json result = Json::parse(run.out);
    result.erase("path");
    EXPECT_EQ(result, direct("piece.flac"));
}

TEST_F(StandardInput, IsNamedOnceAtMost)
{
    const std::string piece = (folder / "piece.wav").string();
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"-", "-"}, {"-", "/dev/stdin"}, {"--files-from", "-", "-"},
          {"--files-from", "/dev/stdin", "-"},
          {piece, "-", piece, "-"}}) {
        std::vector<std::string> argv = {SELVANE_ANALYZE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto run = ta::runProgram(argv);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("standard input is named more than once"), std::string::npos)
            << run.err;
    }
}

// Nothing sent is an empty stream, not a wait.
TEST_F(StandardInput, NothingSentIsNoAudio)
{
    const auto run = shell("\"$0\" - </dev/null", {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("selvane-analyze: -: ", 0), 0u) << run.err;
}

} // namespace
} // namespace selvane::cli
