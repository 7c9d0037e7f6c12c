// What the window tells after a check of many dropped files: how many found
// what, and every failure's reason stays listed, however many files went
// well before it.
#include "FileCheckSummary.h"

#include <gtest/gtest.h>

#include <string>

namespace selvane {
namespace {

using analysis::Analysis;
using analysis::AnalysisOutcome;
using analysis::Failure;
using analysis::FailureReason;
using analysis::InputFile;

// Pairs each dropped path with its outcome at the same index, the order the summary functions take
// them in.
struct Batch {
    std::vector<InputFile> inputs;
    std::vector<AnalysisOutcome> outcomes;

    void add(const std::string &name, AnalysisOutcome outcome)
    {
        // Every file gets a /music/ path, while the tooltips show only the file name.
        inputs.push_back({"/music/" + name, std::nullopt});
        outcomes.push_back(std::move(outcome));
    }
};

Analysis analysed()
{
    Analysis result;
    result.reference = 433.3f;
    result.verdict432 = true; // as only a reliable estimate gives it
    result.tuning.reliable = true;
    result.tuning.a4Hz = 432.0;
    return result;
}

// A file's result by what its tuning estimate found.
Analysis tuned(double a4Hz)
{
    // The verdict is 432 exactly when the estimate lies in [430, 435), which the count cases
    // 429.9, 430, 434.9 and 435 check from both sides.
    Analysis result;
    result.tuning.reliable = true;
    result.tuning.a4Hz = a4Hz;
    result.tuning.confidence = 0.9;
    result.verdict432 = a4Hz >= 430.0 && a4Hz < 435.0;
    result.referenceVerdict432 = result.verdict432;
    return result;
}

Analysis withoutSteadyPitch(bool silent)
{
    // No reliable tuning is set; silent sets noSignal, which the count line lists apart as silent.
    Analysis result;
    result.tuning.noSignal = silent;
    return result;
}

// The folder of the count users see: 41 files, 7 at 432 Hz.
Batch fortyOneFiles()
{
    Batch batch;
    // i from 0 to 6 gives 7 files at 432.1, i from 7 to 36 gives 30 between 440 and 444, and i
    // from 37 to 40 gives 4 without a steady pitch.
    for (int i = 0; i < 41; ++i) {
        const std::string name = "s" + std::to_string(i) + ".flac";
        if (i < 7)
            batch.add(name, tuned(432.1));
        else if (i < 37)
            batch.add(name, tuned(440.0 + (i % 5)));
        else
            batch.add(name, withoutSteadyPitch(false));
    }
    return batch;
}

TEST(FileCountLine, CountsEachVerdictOfAFolder)
{
    const Batch batch = fortyOneFiles();
    EXPECT_EQ(fileCountLine(countFiles(batch.outcomes)),
              "41 files: 7 at 432 Hz, 30 No432, 4 without a steady pitch");
}

TEST(FileCountLine, SilenceAndFailuresAreCountedApartOnlyWhenThere)
{
    Analysis referenceOnly = tuned(440.5);
    referenceOnly.referenceVerdict432 = true; // the badge follows the estimate, not the reference
    const struct {
        std::vector<AnalysisOutcome> outcomes;
        const char *line;
    } cases[] = {
        {{}, "0 files: 0 at 432 Hz, 0 No432, 0 without a steady pitch"},
        {{tuned(432.0)}, "1 file: 1 at 432 Hz, 0 No432, 0 without a steady pitch"},
        {{tuned(429.9), tuned(435.0), tuned(430.0), tuned(434.9)},
         "4 files: 2 at 432 Hz, 2 No432, 0 without a steady pitch"},
        {{referenceOnly}, "1 file: 0 at 432 Hz, 1 No432, 0 without a steady pitch"},
        {{withoutSteadyPitch(true), withoutSteadyPitch(false)},
         "2 files: 0 at 432 Hz, 0 No432, 1 without a steady pitch, 1 silent"},
        {{Failure{FailureReason::NotAudio, ""}, tuned(432.0), withoutSteadyPitch(true)},
         "3 files: 1 at 432 Hz, 0 No432, 0 without a steady pitch, 1 silent, 1 not analysed"},
    };
    // An empty batch reads "0 files" and one file reads "1 file". The silent and not-analysed
    // counts appear only when they are above 0.
    for (const auto &c : cases)
        EXPECT_EQ(fileCountLine(countFiles(c.outcomes)), c.line);
}

TEST(FileCheckToolTip, SeveralFilesStartWithTheirCountThenTheBadgesFile)
{
    const Batch batch = fortyOneFiles();
    const std::string tip = fileCheckToolTip(batch.inputs, batch.outcomes, ".");
    // The tooltip starts with the count line, a blank line and the name of the last file.
    EXPECT_EQ(tip.rfind("41 files: 7 at 432 Hz, 30 No432, 4 without a steady pitch\n\ns40.flac\n", 0),
              0u)
        << tip;
    EXPECT_NE(tip.find(" s analysed\n\ns0.flac: 432, A4 = 432.10"), std::string::npos) << tip;
    // Twelve files are listed, so 41 - 12 = 29 are left over.
    EXPECT_NE(tip.find("\n… and 29 more"), std::string::npos) << tip;

    // A file without a steady pitch or a silent one has no verdict to list.
    Batch mixed;
    mixed.add("quiet.wav", withoutSteadyPitch(true));
    mixed.add("noise.wav", withoutSteadyPitch(false));
    mixed.add("tuned.flac", tuned(432.0));
    const std::string mixedTip = fileCheckToolTip(mixed.inputs, mixed.outcomes, ".");
    EXPECT_NE(mixedTip.find("\nquiet.wav: No signal: the audio is silent\nnoise.wav: No steady "
                            "pitch was found in this audio\ntuned.flac: 432, A4 = 432.00"),
              std::string::npos)
        << mixedTip;

    Batch one;
    one.add("only.flac", tuned(432.0));
    EXPECT_EQ(fileCheckToolTip(one.inputs, one.outcomes, ".").rfind("only.flac\n", 0), 0u);
}

// Thirty files: the 10th, 20th and 30th fail.
Batch thirtyFiles()
{
    Batch batch;
    for (int i = 1; i <= 30; ++i) {
        const std::string name = "t" + std::to_string(i) + ".flac";
        // Files 10, 20 and 30 fail, and the rest carry the analysed result.
        if (i % 10 == 0)
            batch.add(name, Failure{FailureReason::CorruptStream, "broken at " + std::to_string(i)});
        else
            batch.add(name, analysed());
    }
    return batch;
}

TEST(FileCheckToolTip, FailuresPastTheFirstDozenAreListedToo)
{
    const Batch batch = thirtyFiles();
    const std::string tip = fileCheckToolTip(batch.inputs, batch.outcomes, ".");
    EXPECT_NE(tip.find("\nt12.flac: 432"), std::string::npos) << tip;
    EXPECT_EQ(tip.find("\nt13.flac"), std::string::npos) << tip;
    EXPECT_NE(tip.find("\nt20.flac: corrupt stream: broken at 20"), std::string::npos) << tip;
    EXPECT_NE(tip.find("\nt30.flac: corrupt stream: broken at 30"), std::string::npos) << tip;
    // t1 to t12 are listed, then the failures t20 and t30 beyond them, so 30 - 12 - 2 = 16 remain.
    EXPECT_NE(tip.find("\n… and 16 more"), std::string::npos) << tip;
}

TEST(FailureList, NamesEachFailedFileWithItsReason)
{
    Batch batch = thirtyFiles();
    EXPECT_EQ(failureList(batch.inputs, batch.outcomes),
              "t10.flac: corrupt stream: broken at 10\nt20.flac: corrupt stream: broken at 20\n"
              "t30.flac: corrupt stream: broken at 30");
    // 3 failures plus 14 missing files make 17. Twelve are listed, up to gone8, leaving 5.
    for (int i = 0; i < 14; ++i)
        batch.add("gone" + std::to_string(i) + ".wav", Failure{FailureReason::Missing, ""});
    const std::string list = failureList(batch.inputs, batch.outcomes);
    EXPECT_NE(list.find("\ngone8.wav: missing\n… and 5 more"), std::string::npos) << list;
    EXPECT_EQ(list.find("gone9.wav"), std::string::npos) << list;
}

} // namespace
} // namespace selvane
