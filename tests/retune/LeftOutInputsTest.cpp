// Files that a searched folder holds from an earlier run are not taken as
// inputs again: an output folder inside the searched one, outputs renamed or
// made for another target (told by their note), default outputs beside their
// inputs. A file named on its own is always taken.

#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

using namespace selvane;
using namespace selvane::retunetest;
namespace fs = std::filesystem;

namespace {

// Arguments starting with "lib" name paths in the test's folder.
std::vector<std::string> inFolder(const testaudio::TempFolder &folder,
                                  const std::vector<std::string> &arguments)
{
    // Only arguments that begin with "lib" become paths under the temporary folder. Options such
    // as --out-dir or --to, and their values like 440, pass through unchanged.
    std::vector<std::string> resolved;
    for (const std::string &argument : arguments)
        resolved.push_back(argument.rfind("lib", 0) == 0 ? (folder / argument).string() : argument);
    return resolved;
}

// What --json said of each path, relative to the folder: "taken" or the
// reason it was left out.
std::map<std::string, std::string> jsonVerdicts(const testaudio::TempFolder &folder,
                                                const std::string &lines)
{
    // Keyed by path, so the order of lines does not matter; a path reported twice keeps only its
    // last verdict.
    std::map<std::string, std::string> verdicts;
    std::istringstream in(lines);
    // Each stdout line is taken as one JSON object describing one file.
    for (std::string line; std::getline(in, line);) {
        const auto object = nlohmann::json::parse(line);
        // Made relative to the folder so the keys match the cases' "lib/..." spellings, not the
        // temporary folder's absolute path.
        const std::string path =
            fs::path(object["path"].get<std::string>()).lexically_relative(folder.path()).string();
        // A file with no "skipped" member counts as taken; otherwise its verdict is the reason
        // string itself.
        verdicts[path] = object.contains("skipped") ? object["skipped"].get<std::string>() : "taken";
    }
    return verdicts;
}

// A file that selvane-retune wrote, then placed at `path` (a new name: the
// note stays, the name tells nothing).
void writeRetuned(const testaudio::TempFolder &folder, const std::string &path)
{
    // The source lies in the folder root, outside "lib", so no case ever searches it. Each call
    // writes it again.
    const auto source = writeSine(folder / "source.wav", 438.5, 0.5);
    // The target may lie in a subfolder that no earlier step made, such as "lib/deeper".
    fs::create_directories((folder / path).parent_path());
    const auto run = runRetune({"--resample", "--from", "438.5", "--force", "-o",
                                (folder / path).string(), source.string()});
    // An ASSERT here returns only from this helper; the calling test keeps running with the
    // failure recorded.
    ASSERT_EQ(run.status, 0) << run.err;
}

// One folder layout and one run over it. `plain` files are bare sines; `retuned` files are real
// outputs carrying the program's note. `verdicts` must list every file the run reports, and
// nothing more.
struct LeftOutCase {
    const char *name;
    std::vector<std::string> plain;     // audio files without a note
    std::vector<std::string> retuned;   // earlier outputs
    std::vector<std::string> arguments; // after --json --dry-run --force --from 438.5
    std::map<std::string, std::string> verdicts;
};

void PrintTo(const LeftOutCase &c, std::ostream *out)
{
    *out << c.name;
}

class LeftOutInputs : public testing::TestWithParam<LeftOutCase> {};

TEST_P(LeftOutInputs, EarlierOutputsAreLeftOutOfSearchedFolders)
{
    const LeftOutCase &c = GetParam();
    testaudio::TempFolder folder;
    // Plain files are written before the retuned ones, since an earlier output's path may sit in a
    // plain file's subfolder.
    for (const std::string &path : c.plain) {
        fs::create_directories((folder / path).parent_path());
        writeSine(folder / path, 438.5, 0.5);
    }
    for (const std::string &path : c.retuned)
        writeRetuned(folder, path);

    // --force: earlier outputs that are also this run's outputs are no failure here.
    std::vector<std::string> arguments = {"--json", "--dry-run", "--force", "--from", "438.5"};
    // The case's own arguments come after the fixed options, with "lib..." paths turned absolute.
    for (const std::string &argument : inFolder(folder, c.arguments))
        arguments.push_back(argument);
    const auto run = runRetune(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    // Whole-map equality: a file the run left unreported, or one it reported without being
    // expected, fails the case.
    EXPECT_EQ(jsonVerdicts(folder, run.out), c.verdicts) << run.out;
}

// "lib/./sub/../out/" resolves to lib/out, so its file is still left out. An output folder that
// holds the searched one excludes nothing. Renamed outputs are known by their note, not their
// name. A plain "a.432.wav" is left out by its name alone. Files named directly are always taken.
INSTANTIATE_TEST_SUITE_P(
    Folders, LeftOutInputs,
    testing::Values(
        LeftOutCase{"OutputFolderInsideTheSearchedOne",
                    {"lib/a.wav", "lib/out/own.wav"},
                    {"lib/out/a.wav"},
                    {"--out-dir", "lib/out", "lib"},
                    {{"lib/a.wav", "taken"},
                     {"lib/out/a.wav", "inside the output folder"},
                     {"lib/out/own.wav", "inside the output folder"}}},
        LeftOutCase{"OutputFolderSpelledOtherwise",
                    {"lib/a.wav"},
                    {"lib/out/a.wav"},
                    {"--out-dir", "lib/./sub/../out/", "lib/"},
                    {{"lib/a.wav", "taken"}, {"lib/out/a.wav", "inside the output folder"}}},
        LeftOutCase{"OutputFolderHoldingTheSearchedOne",
                    {"lib/music/a.wav"},
                    {},
                    {"--out-dir", "lib", "lib/music"},
                    {{"lib/music/a.wav", "taken"}}},
        LeftOutCase{"RenamedOutputBesideItsInput",
                    {"lib/a.wav"},
                    {"lib/a (432).wav", "lib/deeper/b-432.flac"},
                    {"lib"},
                    {{"lib/a.wav", "taken"},
                     {"lib/a (432).wav", "tagged as retuned"},
                     {"lib/deeper/b-432.flac", "tagged as retuned"}}},
        LeftOutCase{"OutputForAnotherTarget",
                    {"lib/a.wav"},
                    {"lib/a.432.wav"},
                    {"--to", "440", "lib"},
                    {{"lib/a.wav", "taken"}, {"lib/a.432.wav", "tagged as retuned"}}},
        LeftOutCase{"DefaultOutputWithoutANote",
                    {"lib/a.wav", "lib/a.432.wav"},
                    {},
                    {"lib"},
                    {{"lib/a.wav", "taken"}, {"lib/a.432.wav", "an earlier output"}}},
        LeftOutCase{"RetunedFileNamedOnItsOwn",
                    {},
                    {"lib/a (432).wav", "lib/out/b.wav"},
                    {"lib/a (432).wav", "lib/out/b.wav"},
                    {{"lib/a (432).wav", "taken"}, {"lib/out/b.wav", "taken"}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Without --json the exclusions are summed in one stderr line. Here one file is tagged as retuned
// and one lies inside the output folder, while a.wav is still processed.
TEST(LeftOutInputs, OneNoteCountsThemByReason)
{
    testaudio::TempFolder folder;
    fs::create_directories(folder / "lib" / "out");
    writeSine(folder / "lib" / "a.wav", 438.5, 0.5);
    writeSine(folder / "lib" / "out" / "own.wav", 438.5, 0.5);
    writeRetuned(folder, "lib/a (432).wav");
    const auto run = runRetune({"--dry-run", "--from", "438.5", "--out-dir",
                                (folder / "lib" / "out").string(), (folder / "lib").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The reasons in the order the files come in.
    EXPECT_EQ(run.err, "selvane-retune: left out 2 files found in the folders: 1 tagged as "
                       "retuned, 1 inside the output folder; a file named alone is always taken\n");
    // The one taken file is reported on stdout with the given tuning and the 432 Hz target.
    EXPECT_NE(run.out.find("a.wav: 438.5 Hz as given -> 432.0 Hz"), std::string::npos) << run.out;
}

// Lists regular files only, relative to `folder` and sorted. Folders add no entry, so an empty
// folder left behind would go unnoticed.
std::vector<std::string> treeOf(const fs::path &folder)
{
    std::vector<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// The same command again and again writes the same outputs, never outputs
// of outputs one folder deeper.
TEST(LeftOutInputs, RunsAgainWithTheOutputFolderInsideTheInputs)
{
    testaudio::TempFolder folder;
    const auto lib = folder / "lib";
    fs::create_directories(lib / "sub");
    // One-second stereo 16-bit sines at 440 and 445 Hz made with sox. --from 440 later applies to
    // both regardless of the 445 Hz content.
    for (const auto &[path, frequency] : {std::pair{"a.flac", "440"}, std::pair{"sub/b.flac", "445"}})
        ASSERT_EQ(testaudio::runProgram({SELVANE_SOX, "-n", "-r", "44100", "-c", "2", "-b", "16",
                                         (lib / path).string(), "synth", "1", "sine", frequency,
                                         "vol", "0.5"})
                      .status,
                  0);
    // The output folder lib/out432 sits inside the searched lib, so later runs find the earlier
    // outputs there.
    const std::vector<std::string> command = {"--resample", "--from", "440", "--out-dir",
                                              (lib / "out432").string(), lib.string()};
    // Each input plus one output, with sub/ mirrored inside out432.
    const std::vector<std::string> tree = {"a.flac", "out432/a.flac", "out432/sub/b.flac",
                                           "sub/b.flac"};

    const auto first = runRetune(command);
    ASSERT_EQ(first.status, 0) << first.err;
    // On the first run out432 does not exist yet, so nothing is left out and nothing is said.
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(treeOf(lib), tree);

    std::vector<std::string> again = command;
    // --force lets later runs write over the outputs the first run made, which would otherwise be
    // a failure.
    again.insert(again.begin(), "--force");
    // Runs 2 and 3 each leave out the two files in out432 and rewrite the same outputs. The tree
    // never gains an out432/out432.
    for (int run = 2; run <= 3; ++run) {
        const auto next = runRetune(again);
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(next.err, "selvane-retune: left out 2 files found in the folders, inside the "
                            "output folder; a file named alone is always taken\n");
        EXPECT_EQ(treeOf(lib), tree) << "run " << run;
    }
    // With --quiet put first, the exclusion note is not printed and stderr stays empty.
    again.insert(again.begin(), "--quiet");
    const auto quiet = runRetune(again);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

} // namespace
