// Lists of paths as find writes them, for --files-from.

#include "FileList.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>

namespace selvane::cli {
namespace {

namespace fs = std::filesystem;

// Runs `text` through readFileList and returns the paths as strings, and fails the test if any
// error was reported, so every call to it expects the list to be accepted.
std::vector<std::string> read(const std::string &text, bool nulSeparated)
{
    std::istringstream in(text);
    std::vector<std::string> paths;
    std::string error;
    for (const fs::path &path : readFileList(in, nulSeparated, &error))
        paths.push_back(path.string());
    EXPECT_EQ(error, "");
    return paths;
}

TEST(FileList, LinesOrNulSeparatedEntriesWithEmptyOnesPassedOver)
{
    // The blank line between the second and third entries is skipped, spaces stay inside a name,
    // and a last entry with no closing new line is still kept.
    EXPECT_EQ(read("a.wav\nmusic/b c.flac\n\nlast", false),
              (std::vector<std::string>{"a.wav", "music/b c.flac", "last"}));
    // Only NUL ends an entry: a new line is part of a name.
    EXPECT_EQ(read(std::string("a\nb.wav\0c.wav\0\0", 15), true),
              (std::vector<std::string>{"a\nb.wav", "c.wav"}));
    // Empty input gives no paths and no error.
    EXPECT_EQ(read("", false), std::vector<std::string>{});
    // In line mode only "\n" separates entries, so a carriage return before it stays part of the
    // name.
    EXPECT_EQ(read("name with cr\r\n", false), std::vector<std::string>{"name with cr\r"});
}

// What no list of paths holds ends the reading before it holds more than
// one path's bytes.
TEST(FileList, AnEntryLongerThanAPathOrANulInALineIsRefused)
{
    // One refused input: its text, its separator mode, and a fragment the error message must
    // contain.
    struct Case {
        std::string text;
        bool nulSeparated;
        const char *says;
    };
    // `longest` is PATH_MAX - 1 bytes, which is accepted (see the last check); adding one "a"
    // makes PATH_MAX bytes, the shortest entry the cases below refuse.
    const std::string longest(PATH_MAX - 1, 'a');
    // The last two cases follow an entry with PATH_MAX + 1 separators, a run of empty entries
    // longer than a path, which is refused even though single empty entries are skipped.
    const std::vector<Case> refused = {
        {"a.wav\n" + longest + "a\nb.wav\n", false, "longer than a path can be"},
        {longest + "a" + std::string(1, '\0'), true, "longer than a path can be"},
        {std::string("a.wav\0b.wav\n", 12), false, "a NUL character"},
        {"a.wav" + std::string(PATH_MAX + 1, '\0'), true, "empty entries in a row"},
        {"a.wav" + std::string(PATH_MAX + 1, '\n'), false, "empty entries in a row"},
    };
    for (const Case &c : refused) {
        std::istringstream in(c.text);
        std::string error;
        // A refusal returns no paths at all, not even entries before the bad one, such as "a.wav".
        EXPECT_TRUE(readFileList(in, c.nulSeparated, &error).empty());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    EXPECT_EQ(read(longest + "\n", false), std::vector<std::string>{longest});
}

TEST(FileList, AListThatCannotBeReadSaysSo)
{
    testaudio::TempFolder folder;
    std::string error;
    // The overload taking a file name reports a missing file as "cannot read" followed by the
    // path, and returns no paths.
    EXPECT_TRUE(readFileList((folder / "missing.txt").string(), false, &error).empty());
    EXPECT_NE(error.find("cannot read " + (folder / "missing.txt").string()), std::string::npos)
        << error;

    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before it is read.
    std::ofstream(folder / "list.txt") << "x.wav\ny.wav\n";
    error.clear();
    EXPECT_EQ(readFileList((folder / "list.txt").string(), false, &error).size(), 2u);
    EXPECT_EQ(error, "");
}

} // namespace
} // namespace selvane::cli
