/*
 * Adapts single-file analysis to runInOrder. The factory builds one job per worker, each owning a
 * SpectrumTransform reused for every input that worker takes. Each job turns decoding progress
 * into the worker's share and polls the stop token to cancel.
 */
#include "BatchAnalysis.h"

#include "FileAnalysis.h"

#include <exception>
#include <memory>

namespace selvane::analysis {
namespace {

AnalysisOutcome analyseInput(const InputFile &input, const AnalysisOptions &options,
                             SpectrumTransform &transform, const ProgressReport &report)
{
    // Inputs already known to fail are delivered as they are, without opening anything.
    if (input.failure)
        return *input.failure;
    // An exception becomes this input's failure, so one file cannot end the batch.
    try {
        return analyseFile(input.path, options, transform, report);
    } catch (const std::exception &error) {
        return Failure{FailureReason::AnalysisFailed, error.what()};
    }
}

double shareOf(const DecodeProgress &progress)
{
    // An unknown total counts as 0; 30 s decoded of 120 s expected gives 0.25.
    if (progress.secondsExpected <= 0.0)
        return 0.0;
    return progress.secondsDecoded / progress.secondsExpected;
}

} // namespace

void analyseBatch(const std::vector<InputFile> &inputs, const AnalysisOptions &options,
                  unsigned jobs, const BatchCallbacks &callbacks, std::stop_token stop)
{
    // The outcome runInOrder gives to inputs it never starts once stop is requested.
    const AnalysisOutcome cancelled = Failure{FailureReason::Cancelled, "stopped before the start"};
    runInOrder<AnalysisOutcome>(
        inputs.size(), jobs,
        [&] {
            return [&, transform = std::make_unique<SpectrumTransform>()](size_t i,
                                                                          JobShare &share) {
                const ProgressReport report = [&](const DecodeProgress &progress) {
                    share.report(shareOf(progress));
                    // Returning false cancels the file under way as FailureReason::Cancelled.
                    return !stop.stop_requested();
                };
                return analyseInput(inputs[i], options, *transform, report);
            };
        },
        callbacks, stop, cancelled);
}

} // namespace selvane::analysis
