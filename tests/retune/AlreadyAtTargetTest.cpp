// A file already within half a cent of the target is not written again,
// unless --force; the given tuning decides when --from is given.

#include "RetuneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace selvane;
using namespace selvane::retunetest;
namespace fs = std::filesystem;

namespace {

// One run of selvane-retune on a sine written at `sine` Hz, with `arguments` put before the input
// path; `says` need only appear somewhere in stdout, and `output` is the one file expected beside
// song.wav afterwards.
struct AtTargetCase {
    const char *name;
    double sine;                        // Hz in the input
    std::vector<std::string> arguments; // before the input
    const char *output;                 // its name; empty when nothing is written
    const char *says;                   // in the result line
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const AtTargetCase &c, std::ostream *out)
{
    *out << c.name;
}

class AlreadyAtTarget : public testing::TestWithParam<AtTargetCase> {};

TEST_P(AlreadyAtTarget, SkippedUnlessForcedOrAway)
{
    const AtTargetCase &c = GetParam();
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "song.wav", c.sine, 3.0);
    // Copied so that the input path can go last, after every option of the case.
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(input.string());
    const auto run = runRetune(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    std::vector<std::string> names = {"song.wav"};
    // Only the first character is tested: an empty `output` means nothing but song.wav may be left
    // in the folder.
    if (*c.output)
        names.push_back(c.output);
    // The comparison is exact, order included, so the expected names are put in name order
    // whatever order they were pushed in.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(namesIn(folder.path()), names);
}

// The --from cases sit on either side of half a cent. For 432.12, 1200 * log2(432.12 / 432) is
// about 0.48 cents, so nothing is written even though the file holds 440 Hz. For 432.13 it is
// about 0.52 cents, so song.432.wav is written. Both values print as 432.1 Hz.
INSTANTIATE_TEST_SUITE_P(
    Tunings, AlreadyAtTarget,
    testing::Values(
        AtTargetCase{"MeasuredAtTheTarget", 432.0, {}, "",
                     ", already within 0.5 cents of 432 Hz; not written (--force writes it)"},
        AtTargetCase{"MeasuredAtAnotherTarget", 440.0, {"--to", "440"}, "",
                     "already within 0.5 cents of 440 Hz; not written"},
        AtTargetCase{"DryRun", 432.0, {"--dry-run"}, "",
                     "already within 0.5 cents of 432 Hz; would be skipped (--force writes it)"},
        AtTargetCase{"Forced", 432.0, {"--force", "--resample"}, "song.432.wav", ", written "},
        AtTargetCase{"GivenAtTheTarget", 440.0, {"--from", "432.12"}, "",
                     "song.wav: 432.1 Hz as given, already within 0.5 cents of 432 Hz"},
        AtTargetCase{"GivenJustAway", 432.0, {"--from", "432.13", "--resample"}, "song.432.wav",
                     "432.1 Hz as given -> "},
        AtTargetCase{"GivenAwayFromAFileAtTheTarget", 432.0, {"--from", "440", "--resample"},
                     "song.432.wav", "440.0 Hz as given -> "}),
    [](const auto &info) { return std::string(info.param.name); });

// The same skip as MeasuredAtTheTarget, as JSON. The shift is near zero and output_tuning is null
// because no output was made.
TEST(AlreadyAtTarget, JsonSaysWhyNothingWasWritten)
{
    testaudio::TempFolder folder;
    const auto input = writeSine(folder / "song.wav", 432.0, 3.0);
    const auto run = runRetune({"--json", input.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Parsing the whole of stdout works only if --json printed exactly one JSON value for the one
    // input.
    const auto line = nlohmann::json::parse(run.out);
    EXPECT_EQ(line["from"], "measured");
    EXPECT_NEAR(line["shift_cents"].get<double>(), 0.0, 0.5);
    EXPECT_EQ(line["written"], false);
    EXPECT_EQ(line["skipped"], "already at the target");
    EXPECT_TRUE(line["output_tuning"].is_null());
}

} // namespace
