// The output written under a hidden temporary name: the folders made for
// it, a stop before it takes its name, names near the length limit.

#include "OutputFile.h"

#include "TestAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace selvane;
using namespace selvane::retune;

namespace {

namespace fs = std::filesystem;

// Reports a failed create as a non-fatal failure and returns null, which callers then assert on.
// On success, 4 bytes are written through the descriptor so the temporary file holds data.
std::unique_ptr<OutputFile> created(const fs::path &finalPath)
{
    auto made = OutputFile::create(finalPath);
    if (auto *failure = std::get_if<RetuneFailure>(&made)) {
        ADD_FAILURE() << reasonKeyword(failure->reason) << ": " << failure->detail;
        return nullptr;
    }
    auto file = std::move(std::get<std::unique_ptr<OutputFile>>(made));
    EXPECT_EQ(::write(file->descriptor(), "data", 4), 4);
    return file;
}

// Lists direct entries only, sorted. Hidden names are included, so a leftover temporary ".name"
// would show up here.
std::vector<std::string> namesIn(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Checks only that each sequence is whole and that its continuation bytes are 10xxxxxx. For
// "\xc3\xa9", 0xC3 >> 5 is 6, giving 2 bytes, and 0xA9 & 0xC0 is 0x80. A name cut after 0xC3 fails
// because i + 2 passes its end.
bool validUtf8(const std::string &text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Below 0x80 is 1 byte; top bits 110 is 2 and 1110 is 3; every other lead byte is read as
        // starting 4.
        const size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : 4;
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

TEST(OutputFile, AStopBeforeTheRenameLeavesNothing)
{
    testaudio::TempFolder folder;
    // Already true before commit, so the rename is never reached.
    const std::atomic<bool> stop{true};
    {
        auto file = created(folder / "made" / "deeper" / "song.432.flac");
        ASSERT_TRUE(file);
        const auto failure = file->commit(false, &stop);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason, RetuneFailureReason::Interrupted);
    }
    // Destroying the uncommitted file removed its temporary and both folders create() made, "made"
    // and "deeper".
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

// The file takes the mode a new file gets: 0666 less the process's creation
// mask, which /proc gives in octal.
TEST(OutputFile, ACommittedFileTakesTheModeTheCreationMaskLeaves)
{
    testaudio::TempFolder folder;
    const struct {
        mode_t mask;
        const char *mode;
    } cases[] = {{022, "644"}, {027, "640"}, {077, "600"}, {002, "664"}, {0, "666"}};
    // The mask is set once to read the process's mask, and that mask is restored at the end.
    const mode_t saved = ::umask(022);
    for (const auto &c : cases) {
        SCOPED_TRACE("umask " + std::to_string(c.mask));
        ::umask(c.mask);
        // std::to_string prints the mask in decimal, so 022 gives "song.18.flac". The name only
        // keeps each case's file apart.
        const fs::path path = folder / ("song." + std::to_string(c.mask) + ".flac");
        auto file = created(path);
        ASSERT_TRUE(file);
        // An empty result means commit succeeded and the final name exists.
        ASSERT_FALSE(file->commit(false));
        std::ostringstream mode;
        // The permission bits printed in octal, so 0644 becomes "644".
        mode << std::oct << static_cast<unsigned>(fs::status(path).permissions());
        EXPECT_EQ(mode.str(), c.mode);
    }
    ::umask(saved);
}

TEST(OutputFile, AFailureTakesOnlyTheFoldersMadeForIt)
{
    testaudio::TempFolder folder;
    fs::create_directory(folder / "there");
    // Dropped without a commit: "new" and "deeper" go because create made them; "there" existed
    // before and stays.
    created(folder / "there" / "new" / "deeper" / "song.flac").reset();
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"there"});
    EXPECT_TRUE(namesIn(folder / "there").empty());
}

// Two files of one album in a folder one of them made.
TEST(OutputFile, AFolderSharedByTwoFilesStaysWhileEitherNeedsIt)
{
    testaudio::TempFolder folder;
    const fs::path album = folder / "out" / "album";
    auto first = created(album / "one.flac");
    auto second = created(album / "two.flac");
    ASSERT_TRUE(first && second);
    // The album folder still holds the second file's temporary, so it stays and has one entry.
    first.reset(); // failed: its folders hold the other's file still
    EXPECT_EQ(namesIn(album).size(), 1u);
    ASSERT_FALSE(second->commit(false, nullptr));
    second.reset();
    // After commit the temporary has been renamed, leaving only the final name.
    EXPECT_EQ(namesIn(album), std::vector<std::string>{"two.flac"});

    auto third = created(folder / "out" / "other" / "three.flac");
    ASSERT_TRUE(third);
    // "other" held only this file and is removed; "out" still holds album, so it stays.
    third.reset(); // its own folder goes; "out" holds the album
    EXPECT_EQ(namesIn(folder / "out"), std::vector<std::string>{"album"});
}

TEST(OutputFile, AFileInTheWayOfAFolderIsNamed)
{
    testaudio::TempFolder folder;
    { std::ofstream(folder / "plain") << "x"; }
    // "plain" is a regular file, so the folder under it cannot be made; the detail names that path
    // with the system's error text.
    auto made = OutputFile::create(folder / "plain" / "inner" / "song.flac");
    ASSERT_TRUE(std::holds_alternative<RetuneFailure>(made));
    EXPECT_EQ(std::get<RetuneFailure>(made).detail,
              "cannot make the folder " + (folder / "plain").string() + ": Not a directory");
}

// Final names at the limit: the temporary name stays within it, hidden,
// with the extension, and cut between characters.
struct LongNameCase {
    const char *name;
    std::string stem;
};

void PrintTo(const LongNameCase &c, std::ostream *out)
{
    *out << c.name;
}

class LongOutputNames : public testing::TestWithParam<LongNameCase> {};

// Each stem makes a final name of exactly 255 bytes with ".flac", which is NAME_MAX on Linux. A
// hidden temporary name that keeps ".flac" must therefore cut the stem.
TEST_P(LongOutputNames, GetATemporaryNameWithinTheLimit)
{
    testaudio::TempFolder folder;
    const fs::path finalPath = folder / (GetParam().stem + ".flac");
    auto file = created(finalPath);
    ASSERT_TRUE(file);
    const std::string name = file->temporaryPath().filename().string();
    // The length is in bytes, as NAME_MAX counts.
    EXPECT_LE(name.size(), size_t{NAME_MAX});
    EXPECT_EQ(name.front(), '.');
    EXPECT_EQ(file->temporaryPath().extension(), ".flac");
    // A cut inside a multi-byte character would leave an incomplete sequence and fail here.
    EXPECT_TRUE(validUtf8(name)) << name;
    ASSERT_FALSE(file->commit(false, nullptr));
    // The temporary was renamed to the full 255-byte final name.
    EXPECT_TRUE(fs::exists(finalPath));
}

std::string repeated(const std::string &part, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

// 250 'a', 125 two-byte characters and "a" plus 83 three-byte characters are all 250 bytes. The
// leading "a" shifts the three-byte boundaries so a cut by length alone would fall mid-character.
INSTANTIATE_TEST_SUITE_P(
    Names, LongOutputNames,
    testing::Values(LongNameCase{"Short", "song.432"},
                    LongNameCase{"AtTheLimit", std::string(250, 'a')},
                    LongNameCase{"TwoByteCharacters", repeated("\xc3\xa9", 125)},
                    LongNameCase{"ThreeByteCharacters", "a" + repeated("\xe6\x97\xa5", 83)}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
