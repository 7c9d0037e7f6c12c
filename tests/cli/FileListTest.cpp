// Lists of paths as find writes them, for --files-from.

#include "FileList.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace selvane::cli {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> read(const std::string &text, bool nulSeparated)
{
    std::istringstream in(text);
    std::vector<std::string> paths;
    for (const fs::path &path : readFileList(in, nulSeparated))
        paths.push_back(path.string());
    return paths;
}

TEST(FileList, LinesOrNulSeparatedEntriesWithEmptyOnesPassedOver)
{
    EXPECT_EQ(read("a.wav\nmusic/b c.flac\n\nlast", false),
              (std::vector<std::string>{"a.wav", "music/b c.flac", "last"}));
    // Only NUL ends an entry: a new line is part of a name.
    EXPECT_EQ(read(std::string("a\nb.wav\0c.wav\0\0", 15), true),
              (std::vector<std::string>{"a\nb.wav", "c.wav"}));
    EXPECT_EQ(read("", false), std::vector<std::string>{});
    EXPECT_EQ(read("name with cr\r\n", false), std::vector<std::string>{"name with cr\r"});
}

TEST(FileList, AListThatCannotBeReadSaysSo)
{
    testaudio::TempFolder folder;
    std::string error;
    EXPECT_TRUE(readFileList((folder / "missing.txt").string(), false, &error).empty());
    EXPECT_NE(error.find("cannot read " + (folder / "missing.txt").string()), std::string::npos)
        << error;

    std::ofstream(folder / "list.txt") << "x.wav\ny.wav\n";
    error.clear();
    EXPECT_EQ(readFileList((folder / "list.txt").string(), false, &error).size(), 2u);
    EXPECT_EQ(error, "");
}

} // namespace
} // namespace selvane::cli
