// Turning the command line's paths into the files to analyse.

#include "AudioInputs.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace selvane::analysis {
namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders and a one-byte file, enough for the collector, which looks
// only at names.
void touch(const fs::path &path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Gives each input's path, with " (failed)" added where collection recorded a failure.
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
    for (const char *name : {"b.flac", "a.MP3", "sub/c.ogg", "sub/deeper/d.opus", "cover.jpg",
                             "notes.txt", "playlist.m3u", ".hidden.wav", "._a.mp3",
                             ".cache/e.wav", "sub/f.wav.part"})
        touch(music / name);
    fs::create_directory_symlink(music, music / "sub" / "loop");
    touch(temp / "single.txt");

    // The expected list keeps argument order and the duplicate. An explicitly named non-audio file
    // and a missing file stay as named. The folder gives only its audio files, sorted and
    // regardless of extension case, passing over hidden files, dot folders, "._" files, .part
    // files, non-audio names and the symlink loop.
    const auto inputs = collectInputs(
        {temp / "single.txt", music, temp / "missing.wav", temp / "single.txt"});
    EXPECT_EQ(pathsOf(inputs),
              (std::vector<std::string>{
                  (temp / "single.txt").string(), (music / "a.MP3").string(),
                  (music / "b.flac").string(), (music / "sub/c.ogg").string(),
                  (music / "sub/deeper/d.opus").string(), (temp / "missing.wav").string(),
                  (temp / "single.txt").string()}));
}

TEST(AudioInputs, AFolderWithoutAudioIsAFailure)
{
    testaudio::TempFolder temp;
    touch(temp / "docs" / "readme.txt");
    const auto inputs = collectInputs({temp / "docs"});
    ASSERT_EQ(inputs.size(), 1u);
    ASSERT_TRUE(inputs[0].failure);
    // A folder that gives no audio file becomes one failed input with reason Empty.
    EXPECT_EQ(inputs[0].failure->reason, FailureReason::Empty);
}

TEST(AudioInputs, AnUnreadableSubfolderIsReportedAndTheRestKept)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root lists folders whatever their permissions";
    testaudio::TempFolder temp;
    touch(temp / "music" / "a.wav");
    touch(temp / "music" / "locked" / "b.wav");
    fs::permissions(temp / "music" / "locked", fs::perms::none);
    const auto inputs = collectInputs({temp / "music"});
    // Permissions are restored before the checks, so the temporary folder can still be removed.
    // The locked subfolder appears as a failed entry after the readable file.
    fs::permissions(temp / "music" / "locked", fs::perms::owner_all);
    EXPECT_EQ(pathsOf(inputs), (std::vector<std::string>{(temp / "music/a.wav").string(),
                                                         (temp / "music/locked").string() +
                                                             " (failed)"}));
}

TEST(AudioInputs, ExtensionsAreMatchedInAnyCase)
{
    for (const char *name : {"a.wav", "a.FLAC", "a.Mp3", "a.m4a", "a.aiff", "a.opus", "a.ogg"})
        EXPECT_TRUE(hasAudioExtension(name)) << name;
    // Only a real final extension counts: "a.wav.bak" ends in .bak, and ".wav" or "wav" alone have
    // no extension before it.
    for (const char *name : {"a.jpg", "a.txt", "a", "wav", "a.wav.bak", ".wav"})
        EXPECT_FALSE(hasAudioExtension(name)) << name;
}

} // namespace
} // namespace selvane::analysis
