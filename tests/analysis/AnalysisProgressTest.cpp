// How far an analysis has come, and stopping it on request: for one file
// and for a batch, through the real decoder.

#include "BackgroundAnalysis.h"
#include "BatchAnalysis.h"
#include "FileAnalysis.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stop_token>
#include <thread>

namespace selvane::analysis {
namespace {

namespace ta = selvane::testaudio;
namespace fs = std::filesystem;

// Writes a WAV of one 432 Hz partial and converts it to FLAC with ffmpeg, leaving the WAV beside
// it. The returned FLAC path is what gets analysed.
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
    // secondsExpected counts from the start of the file. Without a capture it is the whole 6 s
    // even with the 1 s offset; with a capture it is offset plus capture, 1.0 + 2.0 = 3.0.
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
        // More than two reports ensures the rising check below compares at least two pairs.
        ASSERT_GT(reports.size(), 2u);
        for (size_t i = 1; i < reports.size(); ++i)
            EXPECT_GT(reports[i].secondsDecoded, reports[i - 1].secondsDecoded);
        EXPECT_NEAR(reports.back().secondsExpected, expected, 1e-9);
        // A capture stops after the transform that reaches its length.
        EXPECT_NEAR(reports.back().secondsDecoded, expected, 0.8);
    }
}

// The callback returns true for reports 1 and 2 and false on the third. A count of exactly 3 shows
// the analysis makes no further report after a false return.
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
    // Filled in delivery order; nullopt marks an analysed file and a value marks a failure's
    // reason.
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
    // A default std::stop_token has no stop state, so this batch can never be stopped.
    const BatchRun run = runBatch(inputs, {});
    ASSERT_FALSE(run.seen.empty());
    for (const BatchProgress &p : run.seen) {
        EXPECT_GE(p.fraction, 0.0);
        EXPECT_LE(p.fraction, 1.0);
    }
    EXPECT_EQ(run.seen.back().finished, 3u);
    EXPECT_EQ(run.seen.back().fraction, 1.0);
    // Three nullopt entries: every file was analysed.
    EXPECT_EQ(run.outcomes, std::vector<std::optional<FailureReason>>(3));
}

TEST(AnalysisProgress, AStoppedBatchDeliversEveryInputAsCancelled)
{
    ta::TempFolder folder;
    const std::vector<InputFile> inputs = {{writeSine(folder, "a", 1.0), std::nullopt},
                                           {writeSine(folder, "b", 1.0), std::nullopt}};
    std::stop_source stop;
    // The stop is requested before the batch starts, yet each input still gets a delivery, marked
    // Cancelled.
    stop.request_stop();
    const BatchRun run = runBatch(inputs, stop.get_token());
    EXPECT_EQ(run.outcomes, (std::vector<std::optional<FailureReason>>{FailureReason::Cancelled,
                                                                       FailureReason::Cancelled}));
}

// The stop reaches into the file under way: a long file ends as cancelled
// instead of running to its end. Ten minutes at 8 kHz: a small file whose
// analysis (resampled to 44.1 kHz) outlasts the first progress reports.
TEST(AnalysisProgress, AStopEndsTheFileUnderWay)
{
    ta::TempFolder folder;
    ta::ToneSpec tone;
    tone.partials = {{432, 0.5}};
    tone.seconds = 600.0;
    tone.rate = 8000;
    // Written as WAV with no conversion, so the test does not wait on encoding ten minutes of
    // audio.
    ta::writeWav(folder / "long.wav", ta::makeTone(tone), tone.rate, tone.channels);

    std::stop_source stop;
    double fractionAtStop = 0.0;
    std::optional<AnalysisOutcome> outcome;
    BatchCallbacks callbacks;
    callbacks.progress = [&](const BatchProgress &p) {
        // Acts only on the first report that shows progress on the still-unfinished file. The
        // stop_requested check makes it fire once, so fractionAtStop keeps that first value.
        if (!stop.stop_requested() && p.finished == 0 && p.fraction > 0.0) {
            fractionAtStop = p.fraction;
            stop.request_stop();
        }
    };
    callbacks.deliver = [&](size_t, const AnalysisOutcome &o) { outcome = o; };
    analyseBatch({{folder / "long.wav", std::nullopt}}, {}, 1, callbacks, stop.get_token());

    // A zero fraction would mean the stop came before the file began, which is a different case.
    ASSERT_GT(fractionAtStop, 0.0) << "stopped while the file was under way";
    ASSERT_TRUE(outcome);
    const auto *failure = std::get_if<Failure>(&*outcome);
    ASSERT_NE(failure, nullptr) << "the file ran to its end";
    EXPECT_EQ(failure->reason, FailureReason::Cancelled);
}

// Waits, bounded, until the analysis is done.
bool finishes(const BackgroundAnalysis &analysis)
{
    // Polls in 10 ms steps for at most 20 s. It returns the state after the loop, so false means
    // the wait ran out.
    for (int waited = 0; waited < 20000 && !analysis.done(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return analysis.done();
}

TEST(BackgroundAnalysis, FindsTheFilesInTheFoldersItIsGiven)
{
    ta::TempFolder folder;
    fs::create_directory(folder / "album");
    const fs::path first = writeSine(folder, "album/1", 1.0);
    const fs::path second = writeSine(folder, "album/2", 1.0);
    // One folder and one missing path give three inputs: the folder's two files in order, then the
    // missing path, delivered as a failure.
    const BackgroundAnalysis analysis({folder / "album", folder / "missing.wav"}, {});
    ASSERT_TRUE(finishes(analysis));
    EXPECT_EQ(analysis.fraction(), 1.0);
    ASSERT_EQ(analysis.inputs().size(), 3u);
    EXPECT_EQ(analysis.inputs()[0].path, first);
    EXPECT_EQ(analysis.inputs()[1].path, second);
    ASSERT_EQ(analysis.outcomes().size(), 3u);
    EXPECT_TRUE(std::holds_alternative<Analysis>(analysis.outcomes()[0]));
    EXPECT_TRUE(std::holds_alternative<Analysis>(analysis.outcomes()[1]));
    EXPECT_TRUE(std::holds_alternative<Failure>(analysis.outcomes()[2]));
}

} // namespace
} // namespace selvane::analysis
