// How far an analysis has come, and stopping it on request: for one file
// and for a batch, through the real decoder.

#include "BatchAnalysis.h"
#include "FileAnalysis.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <stop_token>

namespace selvane::analysis {
namespace {

namespace ta = selvane::testaudio;
namespace fs = std::filesystem;

fs::path writeSine(const ta::TempFolder &folder, const std::string &name, double seconds)
{
    ta::ToneSpec tone;
    tone.partials = {{432, 0.5}};
    tone.seconds = seconds;
    ta::writeWav(folder / name, ta::makeTone(tone), tone.rate, tone.channels);
    ta::convertWithFfmpeg(folder / name, folder / (name + ".flac"));
    return folder / (name + ".flac");
}

TEST(AnalysisProgress, DecodedSecondsRiseToTheExpectedLength)
{
    ta::TempFolder folder;
    const fs::path file = writeSine(folder, "tone", 6.0);
    for (const auto &[capture, expected] : {std::pair<std::optional<float>, double>{{}, 6.0},
                                           {2.0f, 3.0}}) {
        AnalysisOptions options;
        options.offsetSeconds = 1.0;
        options.captureSeconds = capture;
        std::vector<DecodeProgress> reports;
        SpectrumTransform transform;
        const auto outcome = analyseFile(file, options, transform, [&](const DecodeProgress &p) {
            reports.push_back(p);
            return true;
        });
        ASSERT_TRUE(std::holds_alternative<Analysis>(outcome));
        ASSERT_GT(reports.size(), 2u);
        for (size_t i = 1; i < reports.size(); ++i)
            EXPECT_GT(reports[i].secondsDecoded, reports[i - 1].secondsDecoded);
        EXPECT_NEAR(reports.back().secondsExpected, expected, 1e-9);
        // A capture stops after the transform that reaches its length.
        EXPECT_NEAR(reports.back().secondsDecoded, expected, 0.8);
    }
}

TEST(AnalysisProgress, ACancelledFileEndsAsCancelled)
{
    ta::TempFolder folder;
    const fs::path file = writeSine(folder, "tone", 4.0);
    SpectrumTransform transform;
    int reports = 0;
    const auto outcome = analyseFile(file, {}, transform, [&](const DecodeProgress &) {
        return ++reports < 3;
    });
    ASSERT_TRUE(std::holds_alternative<Failure>(outcome));
    EXPECT_EQ(std::get<Failure>(outcome).reason, FailureReason::Cancelled);
    EXPECT_EQ(reports, 3);
}

struct BatchRun {
    std::vector<BatchProgress> seen;
    std::vector<std::optional<FailureReason>> outcomes; // empty: analysed
};

BatchRun runBatch(const std::vector<InputFile> &inputs, std::stop_token stop)
{
    BatchRun run;
    BatchCallbacks callbacks;
    callbacks.progress = [&](const BatchProgress &p) { run.seen.push_back(p); };
    callbacks.deliver = [&](size_t, const AnalysisOutcome &outcome) {
        const auto *failure = std::get_if<Failure>(&outcome);
        run.outcomes.push_back(failure ? std::optional(failure->reason) : std::nullopt);
    };
    analyseBatch(inputs, {}, 2, callbacks, stop);
    return run;
}

TEST(AnalysisProgress, ABatchReportsFractionsUpToTheWhole)
{
    ta::TempFolder folder;
    std::vector<InputFile> inputs;
    for (const char *name : {"a", "b", "c"})
        inputs.push_back({writeSine(folder, name, 3.0), std::nullopt});
    const BatchRun run = runBatch(inputs, {});
    ASSERT_FALSE(run.seen.empty());
    for (const BatchProgress &p : run.seen) {
        EXPECT_GE(p.fraction, 0.0);
        EXPECT_LE(p.fraction, 1.0);
    }
    EXPECT_EQ(run.seen.back().finished, 3u);
    EXPECT_EQ(run.seen.back().fraction, 1.0);
    EXPECT_EQ(run.outcomes, std::vector<std::optional<FailureReason>>(3));
}

TEST(AnalysisProgress, AStoppedBatchDeliversEveryInputAsCancelled)
{
    ta::TempFolder folder;
    const std::vector<InputFile> inputs = {{writeSine(folder, "a", 1.0), std::nullopt},
                                           {writeSine(folder, "b", 1.0), std::nullopt}};
    std::stop_source stop;
    stop.request_stop();
    const BatchRun run = runBatch(inputs, stop.get_token());
    EXPECT_EQ(run.outcomes, (std::vector<std::optional<FailureReason>>{FailureReason::Cancelled,
                                                                       FailureReason::Cancelled}));
}

} // namespace
} // namespace selvane::analysis
