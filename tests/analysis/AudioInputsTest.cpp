// Turning the command line's paths into the files to analyse.

#include "AudioInputs.h"
#include "NaturalOrder.h"
#include "TestAudio.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stop_token>
#include <sys/stat.h>
#include <unistd.h>

namespace selvane::analysis {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders and writes a single byte. The content is not audio, so the listing is
// judged only by names and file types.
void touch(const fs::path &path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Appending " (failed)" lets one comparison check both the order of the inputs and which of them
// failed.
std::vector<std::string> pathsOf(const std::vector<InputFile> &inputs)
{
    std::vector<std::string> paths;
    for (const InputFile &input : inputs)
        paths.push_back(input.path.string() + (input.failure ? " (failed)" : ""));
    return paths;
}

TEST(AudioInputs, FoldersGiveTheirAudioFilesSortedAndFilesStayAsNamed)
{
    testaudio::TempFolder temp;
    const fs::path music = temp / "music";
    // Kept: the four audio names in any case and at any depth. Dropped: other extensions, names
    // starting with a dot, anything inside a dot folder, and names ending in .part.
    for (const char *name : {"b.flac", "a.MP3", "sub/c.ogg", "sub/deeper/d.opus", "cover.jpg",
                             "notes.txt", "playlist.m3u", ".hidden.wav", "._a.mp3",
                             ".cache/e.wav", "sub/f.wav.part"})
        touch(music / name);
    // A link from inside the folder back to it; the expected list has no entries through it, so
    // the walk does not loop or repeat files.
    fs::create_directory_symlink(music, music / "sub" / "loop");
    touch(temp / "single.txt");

    // Paths named directly stay as given, even a .txt file, a missing file (not marked failed
    // here) and a duplicate. A folder's files take the folder's place in the order.
    const auto inputs = collectInputs(
        {temp / "single.txt", music, temp / "missing.wav", temp / "single.txt"});
    EXPECT_EQ(pathsOf(inputs),
              (std::vector<std::string>{
                  (temp / "single.txt").string(), (music / "a.MP3").string(),
                  (music / "b.flac").string(), (music / "sub/c.ogg").string(),
                  (music / "sub/deeper/d.opus").string(), (temp / "missing.wav").string(),
                  (temp / "single.txt").string()}));
}

// What looks like a track but cannot be read as a file is named, so the
// user learns it was missed.
TEST(AudioInputs, PipesAndBrokenLinksNamedAsAudioAreListedAsSkipped)
{
    testaudio::TempFolder temp;
    const fs::path music = temp / "music";
    touch(music / "a.wav");
    // A pipe and a dangling link with audio names become failures; a link to a real file is listed
    // like a file, and a pipe without an audio name is dropped.
    ASSERT_EQ(::mkfifo((music / "b.flac").c_str(), 0600), 0);
    fs::create_symlink(music / "gone.wav", music / "c.mp3");
    fs::create_symlink(music / "a.wav", music / "d.wav");
    ASSERT_EQ(::mkfifo((music / "pipe").c_str(), 0600), 0); // not named as audio

    const auto inputs = collectInputs({music});
    EXPECT_EQ(pathsOf(inputs),
              (std::vector<std::string>{(music / "a.wav").string(),
                                        (music / "b.flac").string() + " (failed)",
                                        (music / "c.mp3").string() + " (failed)",
                                        (music / "d.wav").string()}));
    ASSERT_EQ(inputs.size(), 4u);
    for (const auto &[input, reason] : {std::pair{&inputs[1], FailureReason::Unreadable},
                                        std::pair{&inputs[2], FailureReason::Missing}}) {
        ASSERT_TRUE(input->failure);
        EXPECT_EQ(input->failure->reason, reason);
        EXPECT_EQ(input->failure->detail.rfind("skipped: ", 0), 0u) << input->failure->detail;
    }
}

TEST(AudioInputs, AStoppedListingEndsWithWhatItHas)
{
    testaudio::TempFolder temp;
    touch(temp / "music" / "a.wav");
    std::stop_source stop;
    stop.request_stop();
    // A stop requested beforehand yields nothing, not even the path named directly.
    EXPECT_TRUE(collectInputs({temp / "music", temp / "b.wav"}, stop.get_token()).empty());
}

TEST(AudioInputs, AFolderWithoutAudioIsAFailure)
{
    testaudio::TempFolder temp;
    touch(temp / "docs" / "readme.txt");
    const auto inputs = collectInputs({temp / "docs"});
    ASSERT_EQ(inputs.size(), 1u);
    ASSERT_TRUE(inputs[0].failure);
    // A folder with no audio still yields one entry, so it is reported rather than silently
    // skipped.
    EXPECT_EQ(inputs[0].failure->reason, FailureReason::Empty);
}

// Root lists folders whatever their permissions, so the listing runs as an
// ordinary user.
TEST(AudioInputs, AnUnreadableSubfolderIsReportedAndTheRestKept)
{
    testaudio::TempFolder temp;
    touch(temp / "music" / "a.wav");
    touch(temp / "music" / "locked" / "b.wav");
    // Others may enter the temporary folder and list music, while locked grants nothing, so only
    // locked fails for a user that is not the owner.
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(temp / "music", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(temp / "music" / "locked", fs::perms::none);
    const std::vector<std::string> expected = {(temp / "music/a.wav").string(),
                                               (temp / "music/locked").string() + " (failed)"};
    std::string why;
    EXPECT_TRUE(selvane::testing::runUnprivileged(
        [&] {
            const auto found = pathsOf(collectInputs({temp / "music"}));
            // Prints the list from inside, since only a bool comes back from the unprivileged run.
            if (found != expected)
                std::fprintf(stderr, "found %s\n", ::testing::PrintToString(found).c_str());
            return found == expected;
        },
        &why))
        << why;
    // Gives the owner access again so the folder and the b.wav inside it can be removed
    // afterwards.
    fs::permissions(temp / "music" / "locked", fs::perms::owner_all);
}

TEST(AudioInputs, FolderContentsComeInNaturalOrder)
{
    testaudio::TempFolder temp;
    for (const char *name : {"t10.wav", "t2.wav", "t1.wav", "disc 10/a.wav", "disc 9/a.wav", "T3.wav"})
        touch(temp / name);
    // Sorting is by bytes with numbers read by value: "T3" comes first because 'T' < 'd' < 't',
    // "disc 9" precedes "disc 10", and folders sort by name among the files.
    EXPECT_EQ(pathsOf(collectInputs({temp.path()})),
              (std::vector<std::string>{(temp / "T3.wav").string(), (temp / "disc 9/a.wav").string(),
                                        (temp / "disc 10/a.wav").string(), (temp / "t1.wav").string(),
                                        (temp / "t2.wav").string(), (temp / "t10.wav").string()}));
}

TEST(NaturalOrder, NumbersCompareByValueAndTheOrderIsTotal)
{
    struct Case {
        const char *a, *b;
        int order;
    };
    // The results are exactly -1, 0 or 1. Equal values break ties by leading zeros ("t01" < "t1"),
    // "t007" < "t8" by value, 20-digit runs larger than a 64-bit integer still compare correctly,
    // and case is not folded ("B" < "a").
    for (const Case &c : std::vector<Case>{
             {"t2", "t10", -1},          {"t10", "t2", 1},        {"t10", "t10", 0},
             {"track 9 b", "track 10 a", -1}, {"a", "b", -1},     {"a", "a1", -1},
             {"a1b", "a1", 1},           {"t01", "t1", -1},       {"t1", "t01", 1},
             {"t007", "t8", -1},         {"v1.10", "v1.9", 1},    {"99999999999999999999", "100000000000000000000", -1},
             {"", "", 0},                {"", "0", -1},           {"B", "a", -1},
         }) {
        EXPECT_EQ(naturalCompare(c.a, c.b), c.order) << c.a << " vs " << c.b;
    }
    // Compared by bytes over the whole string, ' ' (0x20) would sort before '/' (0x2F); compared
    // folder by folder, "album" precedes "album 2".
    EXPECT_TRUE(naturalPathLess("album/x.wav", "album 2/a.wav")) << "folder by folder";
    EXPECT_TRUE(naturalPathLess("a/t2.wav", "a/t10.wav"));
    EXPECT_FALSE(naturalPathLess("a/t2.wav", "a/t2.wav"));
    EXPECT_TRUE(naturalPathLess("a", "a/b"));
}

TEST(AudioInputs, ExtensionsAreMatchedInAnyCase)
{
    for (const char *name : {"a.wav", "a.FLAC", "a.Mp3", "a.m4a", "a.aiff", "a.opus", "a.ogg"})
        EXPECT_TRUE(hasAudioExtension(name)) << name;
    // Only the last extension counts ("a.wav.bak"), and a name that is nothing but an extension
    // (".wav") or has no dot ("wav") is refused.
    for (const char *name : {"a.jpg", "a.txt", "a", "wav", "a.wav.bak", ".wav"})
        EXPECT_FALSE(hasAudioExtension(name)) << name;
}

} // namespace
} // namespace selvane::analysis
