// A damaged end in the input: selvane-retune decides as selvane-analyze
// does. What was decoded before the damage is retuned, with the same note;
// an input mostly lost is refused with the same reason.

#include "DamagedOgg.h"
#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

using namespace selvane;
using namespace selvane::retunetest;
namespace fs = std::filesystem;

namespace {

// A 10 s sine at 440 Hz as Ogg Vorbis, its page `page` damaged.
fs::path damagedSine(const testaudio::TempFolder &folder, int page)
{
    writeSine(folder / "whole.wav", 440.0, 10.0, 1);
    const fs::path ogg = folder / "song.ogg";
    testaudio::convertWithFfmpeg(folder / "whole.wav", ogg, {"-c:a", "libvorbis"});
    fs::remove(folder / "whole.wav");
    testaudio::damageOggPage(ogg, page);
    return ogg;
}

// The note line the program writes for `input`, from "decoding fails".
std::string noteIn(const std::string &errors, const fs::path &input)
{
    const std::string start = input.string() + ": note: decoding fails at ";
    const size_t at = errors.find(start);
    if (at == std::string::npos)
        return "";
    const size_t from = at + input.string().size() + 8;
    return errors.substr(from, errors.find('\n', from) - from);
}

TEST(DamagedInput, TheEndIsLeftOutAsTheAnalysisLeavesIt)
{
    testaudio::TempFolder folder;
    const fs::path input = damagedSine(folder, -1);
    const auto analysed = testaudio::runProgram({SELVANE_ANALYZE, "--json", input.string()});
    const auto retuned = runRetune({input.string()});
    ASSERT_EQ(analysed.status, 0) << analysed.err;
    ASSERT_EQ(retuned.status, 0) << retuned.err;
    const std::string note = noteIn(analysed.err, input);
    ASSERT_NE(note, "") << analysed.err;
    EXPECT_EQ(noteIn(retuned.err, input), note) << retuned.err;

    const fs::path output = folder / "song.432.ogg";
    ASSERT_TRUE(fs::exists(output));
    // Retuned from 440 Hz with the tempo kept: as long as what was kept.
    const double kept = nlohmann::json::parse(analysed.out).at("source_duration");
    EXPECT_GT(kept, 8.0);
    EXPECT_LT(kept, 9.9);
    EXPECT_NEAR(decodedSeconds(output), kept, 0.1);
    EXPECT_NEAR(centsFrom(432.0, sineFrequency(output)), 0.0, 1.0);
}

TEST(DamagedInput, MostOfTheAudioLostIsRefusedByBoth)
{
    testaudio::TempFolder folder;
    const fs::path input = damagedSine(folder, 3);
    const auto analysed = testaudio::runProgram({SELVANE_ANALYZE, input.string()});
    const auto retuned = runRetune({"--from", "440", input.string()});
    EXPECT_EQ(analysed.status, 1);
    EXPECT_EQ(retuned.status, 1);
    const std::string reason = input.string() + ": corrupt stream: decoding fails at ";
    EXPECT_NE(analysed.err.find(reason), std::string::npos) << analysed.err;
    EXPECT_NE(retuned.err.find(reason), std::string::npos) << retuned.err;
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"song.ogg"});
}

} // namespace
