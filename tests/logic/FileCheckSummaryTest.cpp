// What the window tells after a check of many dropped files: every failure's
// reason stays listed, however many files went well before it.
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

struct Batch {
    std::vector<InputFile> inputs;
    std::vector<AnalysisOutcome> outcomes;

    void add(const std::string &name, AnalysisOutcome outcome)
    {
        inputs.push_back({"/music/" + name, std::nullopt});
        outcomes.push_back(std::move(outcome));
    }
};

Analysis analysed()
{
    Analysis result;
    result.reference = 433.3f;
    result.verdict432 = true;
    return result;
}

// Thirty files: the 10th, 20th and 30th fail.
Batch thirtyFiles()
{
    Batch batch;
    for (int i = 1; i <= 30; ++i) {
        const std::string name = "t" + std::to_string(i) + ".flac";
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
    EXPECT_NE(tip.find("\n… and 16 more"), std::string::npos) << tip;
}

TEST(FailureList, NamesEachFailedFileWithItsReason)
{
    Batch batch = thirtyFiles();
    EXPECT_EQ(failureList(batch.inputs, batch.outcomes),
              "t10.flac: corrupt stream: broken at 10\nt20.flac: corrupt stream: broken at 20\n"
              "t30.flac: corrupt stream: broken at 30");
    for (int i = 0; i < 14; ++i)
        batch.add("gone" + std::to_string(i) + ".wav", Failure{FailureReason::Missing, ""});
    const std::string list = failureList(batch.inputs, batch.outcomes);
    EXPECT_NE(list.find("\ngone8.wav: missing\n… and 5 more"), std::string::npos) << list;
    EXPECT_EQ(list.find("gone9.wav"), std::string::npos) << list;
}

} // namespace
} // namespace selvane
