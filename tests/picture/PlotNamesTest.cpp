// The names of the pictures --plot writes: one safe file name each, unique
// within a run, whatever the input's name holds.
#include "PlotNames.h"

#include <gtest/gtest.h>

namespace selvane::cli {
namespace {

struct StemCase {
    const char *input;
    const char *stem;
};

// The test's name in ctest, stable between runs: the stem expected.
void PrintTo(const StemCase &c, std::ostream *out)
{
    *out << '"' << c.stem << '"';
}

class SafeStem : public ::testing::TestWithParam<StemCase> {};

TEST_P(SafeStem, KeepsWhatIsSafeOnly)
{
    EXPECT_EQ(safeStem(GetParam().input), GetParam().stem);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SafeStem,
    ::testing::Values(StemCase{"/music/Song one.flac", "Song one"},
                      StemCase{"/music/../../etc/passwd", "passwd"},
                      StemCase{"..", "audio"},
                      StemCase{"/music/.hidden.flac", "hidden"},
                      StemCase{"/music/...", "audio"},
                      StemCase{"/music/ . .wav", "audio"},
                      StemCase{"/music/a\nb\x1b[31m.wav", "a_b__31m"},
                      StemCase{"/music/$(rm -rf ~);*?.mp3", "__rm -rf _____"},
                      StemCase{"/music/back\\slash:colon.ogg", "back_slash_colon"},
                      StemCase{"/music/Caf\xc3\xa9 \xe2\x99\xab.flac", "Caf\xc3\xa9 \xe2\x99\xab"},
                      StemCase{"/music/bad\xff\xc3(utf8.flac", "bad___utf8"}));

TEST(PlotNames, LongNamesAreCutAtAWholeCharacter)
{
    std::string name;
    for (int i = 0; i < 150; ++i)
        name += "\xc3\xa9"; // 2 bytes each
    const std::string stem = safeStem("/music/" + name + ".flac");
    EXPECT_EQ(stem.size(), 200u);
    EXPECT_EQ(stem.substr(198), "\xc3\xa9");
    const std::string picture = PlotNames("svg").next("/music/" + name + ".flac");
    EXPECT_LE(picture.size(), 255u);
}

TEST(PlotNames, ANameGivenBeforeGetsACounterInAnyLetterCase)
{
    PlotNames names("png");
    EXPECT_EQ(names.next("/a/Song.flac"), "Song.tuning.png");
    EXPECT_EQ(names.next("/b/song.mp3"), "song-2.tuning.png");
    EXPECT_EQ(names.next("/c/SONG.wav"), "SONG-3.tuning.png");
    EXPECT_EQ(names.next("/d/Song-2.ogg"), "Song-2-2.tuning.png");
    EXPECT_EQ(names.next("/e/other.flac"), "other.tuning.png");
}

} // namespace
} // namespace selvane::cli
