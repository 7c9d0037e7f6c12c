// selvane-analyze never writes over what it reads: a file it writes is
// checked against every input (by name, through a link, as another name of
// the same file, found in a searched folder, the list of paths itself)
// before anything is read, and is written whole under a temporary name.

#include "FileContents.h"
#include "ProgramRun.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sys/resource.h>

namespace selvane::cli {
namespace {

namespace ta = selvane::testaudio;
namespace fs = std::filesystem;
using selvane::testing::fileText;
using selvane::testing::namesIn;

// Runs a shell command line with the program as $0 and `arguments` as $1...
ta::ProgramResult shell(const std::string &line, const std::vector<std::string> &arguments = {})
{
    std::vector<std::string> argv = {"/bin/sh", "-c", line, SELVANE_ANALYZE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ta::runProgram(argv);
}

struct ClashCase {
    const char *name;
    // The arguments, given the music folder; the file they would write over.
    std::function<std::vector<std::string>(const fs::path &music)> arguments;
    const char *overwritten; // in the music folder
};

void PrintTo(const ClashCase &c, std::ostream *out) { *out << c.name; }

class OutputOnAnInput : public ::testing::TestWithParam<ClashCase> {
protected:
    OutputOnAnInput()
    {
        fs::create_directories(music);
        for (const char *name : {"01.wav", "02.wav"})
            ta::writePluckedChord(folder, "music/" + std::string(name), 432.0);
        std::ofstream(music / "list.txt") << (music / "02.wav").string() << '\n';
    }

    ta::TempFolder folder;
    const fs::path music = folder / "music";
};

TEST_P(OutputOnAnInput, IsRefusedBeforeAnythingIsRead)
{
    std::map<std::string, std::string> before;
    for (const std::string &name : namesIn(music))
        before[name] = fileText(music / name);
    std::vector<std::string> arguments = GetParam().arguments(music);
    arguments.insert(arguments.begin(), SELVANE_ANALYZE);
    const ta::ProgramResult run = ta::runProgram(arguments);

    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "") << "nothing analysed";
    EXPECT_NE(run.err.find("one of the inputs"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(GetParam().overwritten), std::string::npos) << run.err;
    for (const auto &[name, content] : before)
        EXPECT_EQ(fileText(music / name), content) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputOnAnInput,
    ::testing::Values(
        ClashCase{"TimelineNamedAsAnInput",
                  [](const fs::path &m) {
                      return std::vector<std::string>{"--timeline-csv", (m / "01.wav").string(),
                                                      (m / "01.wav").string(),
                                                      (m / "02.wav").string()};
                  },
                  "01.wav"},
        ClashCase{"TimelineOnAFileOfASearchedFolder",
                  [](const fs::path &m) {
                      return std::vector<std::string>{"--timeline-csv", (m / "01.wav").string(),
                                                      m.string()};
                  },
                  "01.wav"},
        ClashCase{"TimelineThroughALink",
                  [](const fs::path &m) {
                      fs::create_symlink(m / "02.wav", m.parent_path() / "link.csv");
                      return std::vector<std::string>{"--timeline-csv",
                                                      (m.parent_path() / "link.csv").string(),
                                                      m.string()};
                  },
                  "02.wav"},
        ClashCase{"TimelineOnAHardLink",
                  [](const fs::path &m) {
                      fs::create_hard_link(m / "02.wav", m.parent_path() / "same.csv");
                      return std::vector<std::string>{"--timeline-csv",
                                                      (m.parent_path() / "same.csv").string(),
                                                      (m / "02.wav").string()};
                  },
                  "02.wav"},
        ClashCase{"TimelineOnTheListOfPaths",
                  [](const fs::path &m) {
                      return std::vector<std::string>{"--timeline-csv", (m / "list.txt").string(),
                                                      "--files-from", (m / "list.txt").string()};
                  },
                  "list.txt"},
        ClashCase{"PlotFolderOnAnInput",
                  [](const fs::path &m) {
                      return std::vector<std::string>{"--plot", (m / "01.wav").string(),
                                                      m.string()};
                  },
                  "01.wav"}),
    [](const auto &info) { return std::string(info.param.name); });

// With FILE forgotten, `--timeline-csv music/*.wav` names the first song as
// the timeline and the rest as inputs: the timeline replaces only an
// earlier timeline or an empty file.
TEST_F(OutputOnAnInput, TimelineReplacesOnlyAnEarlierTimeline)
{
    const struct {
        const char *name;
        std::string content; // of the file under the timeline's name
        int status;
    } cases[] = {
        {"a song", fileText(music / "01.wav"), 2},
        {"other text", "path,start\nnotes\n", 2},
        {"an earlier timeline", "path,start,end,a4_hz,cents,uncertainty_cents,reliable\n", 0},
        {"an empty file", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path timeline = folder / "timeline.wav";
        std::ofstream(timeline, std::ios::binary) << c.content;
        const auto run = ta::runProgram(
            {SELVANE_ANALYZE, "--timeline-csv", timeline.string(), (music / "02.wav").string()});
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status == 0) {
            EXPECT_EQ(fileText(timeline).rfind("path,start,end,a4_hz,cents,uncertainty_cents,reliable\n", 0), 0u);
            EXPECT_NE(fileText(timeline).find("02.wav"), std::string::npos);
        } else {
            EXPECT_EQ(run.out, "") << "nothing analysed";
            EXPECT_NE(run.err.find("timeline.wav exists and is not a timeline"), std::string::npos) << run.err;
            EXPECT_EQ(fileText(timeline), c.content);
        }
    }
}

// Standard output appended to an input would add text to it.
TEST_F(OutputOnAnInput, StandardOutputOnAnInputIsRefused)
{
    const std::string before = fileText(music / "01.wav");
    const auto run = shell("\"$0\" \"$1\" >>\"$2\"", {music.string(), (music / "01.wav").string()});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("standard output is"), std::string::npos) << run.err;
    EXPECT_EQ(fileText(music / "01.wav"), before);
}

// The timeline is written under a temporary name and renamed once complete:
// a link planted under its name is replaced, not followed, and nothing else
// is left in the folder.
TEST(TimelineFile, WrittenWholeUnderATemporaryName)
{
    ta::TempFolder folder;
    ta::writePluckedChord(folder, "x.wav", 432.0);
    fs::create_directories(folder / "out");
    std::ofstream(folder / "elsewhere.txt") << "keep";
    fs::create_symlink(folder / "elsewhere.txt", folder / "out" / "timeline.csv");
    const auto run = ta::runProgram({SELVANE_ANALYZE, "--timeline-csv",
                                     (folder / "out" / "timeline.csv").string(),
                                     (folder / "x.wav").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileText(folder / "elsewhere.txt"), "keep");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "out" / "timeline.csv")));
    EXPECT_EQ(fileText(folder / "out" / "timeline.csv")
                  .rfind("path,start,end,a4_hz,cents,uncertainty_cents,reliable\n", 0),
              0u);
    EXPECT_EQ(namesIn(folder / "out"), std::set<std::string>{"timeline.csv"});

    // A place that cannot be written fails before any file is analysed.
    const auto nowhere = ta::runProgram({SELVANE_ANALYZE, "--timeline-csv",
                                         (folder / "missing" / "t.csv").string(),
                                         (folder / "x.wav").string()});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.out, "");
    EXPECT_NE(nowhere.err.find("cannot write"), std::string::npos) << nowhere.err;
}

// A list without line breaks is refused at the first entry longer than a
// path, with the memory of one path.
TEST(FilesFrom, AnEndlessEntryFailsFastWithBoundedMemory)
{
    for (const std::vector<std::string> &list :
         {std::vector<std::string>{"/dev/zero"}, {"/dev/zero", "-0"}, {"/dev/urandom"}}) {
        std::vector<std::string> argv = {SELVANE_ANALYZE, "--files-from"};
        argv.insert(argv.end(), list.begin(), list.end());
        const auto run = ta::runProgram(argv);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(list);
        EXPECT_EQ(run.err.rfind("selvane-analyze: --files-from ", 0), 0u) << run.err;
    }
    rusage children{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss, 256 * 1024) << "peak resident kB";
}

} // namespace
} // namespace selvane::cli
