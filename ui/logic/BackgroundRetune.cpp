#include "BackgroundRetune.h"

#include "FileAnalysis.h"
#include "OrderedBatch.h"
#include "SpectrumTransform.h"
#include "WorkerCount.h"

#include <memory>

namespace selvane {
namespace {

// The share of a file's work its first measurement takes: an analysis runs
// some 500 times real time, writing with a resampler some 300 times and with
// the tempo kept some 10 times, and the written file is measured again.
double measuringShare(retune::RetuneMethod method)
{
    return method == retune::RetuneMethod::Resample ? 0.3 : 0.02;
}

// Which tuning a file is retuned from, and in `fromHz` that tuning; left
// empty when the file is left alone or failed, as the outcome tells.
FileRetuning measure(const std::filesystem::path &input, const RetuneTargets &targets,
                     SpectrumTransform &transform, const std::atomic<bool> &stop,
                     const std::function<void(double)> &progress, std::optional<double> &fromHz)
{
    const analysis::ProgressReport report = [&](const analysis::DecodeProgress &decoded) {
        if (decoded.secondsExpected > 0.0)
            progress(decoded.secondsDecoded / decoded.secondsExpected);
        return !stop.load();
    };
    analysis::AnalysisOptions options;
    options.tuningDetails = false; // the estimate is all a retuning needs
    const analysis::AnalysisOutcome outcome = analysis::analyseFile(input, options, transform, report);
    if (const auto *failure = std::get_if<analysis::Failure>(&outcome))
        return {RetunedFrom::Measured, retune::fromAnalysis(*failure)};
    const TuningEstimate &tuning = std::get<analysis::Analysis>(outcome).tuning;
    if (tuning.noSignal)
        return {RetunedFrom::Silent, std::nullopt};
    if (tuning.reliable) {
        fromHz = tuning.a4Hz;
        return {RetunedFrom::Measured, std::nullopt};
    }
    if (!targets.assumedFromHz)
        return {RetunedFrom::NoSteadyPitch, std::nullopt};
    fromHz = *targets.assumedFromHz;
    return {RetunedFrom::Assumed, std::nullopt};
}

} // namespace

BackgroundRetune::BackgroundRetune(std::vector<retune::PlannedFile> plan,
                                   retune::RetuneMethod method, RetuneTargets targets)
    : plan_(std::move(plan))
{
    outcomes_.reserve(plan_.size());
    const unsigned jobs = workerCount(1); // a core kept for the window
    worker_ = std::jthread([this, method, targets, jobs](std::stop_token stop) {
        analysis::OrderedCallbacks<FileRetuning> callbacks;
        callbacks.deliver = [this](size_t, const FileRetuning &outcome) {
            outcomes_.push_back(outcome);
        };
        callbacks.progress = [this](const analysis::BatchProgress &progress) {
            fraction_ = progress.fraction;
        };
        analysis::runInOrder<FileRetuning>(
            plan_.size(), jobs,
            [&] {
                return [&, transform = std::make_unique<SpectrumTransform>()](
                           size_t i, analysis::JobShare &share) {
                    const retune::PlannedFile &file = plan_[i];
                    if (file.failure)
                        return FileRetuning{RetunedFrom::Measured, *file.failure};
                    const double measuring = measuringShare(method);
                    std::optional<double> fromHz;
                    FileRetuning done = measure(
                        file.input, targets, *transform, stop_,
                        [&](double part) { share.report(measuring * part); }, fromHz);
                    if (!fromHz)
                        return done;
                    retune::RetuneRequest request;
                    request.input = file.input;
                    request.output = file.output;
                    request.toHz = targets.toHz;
                    request.fromHz = fromHz;
                    request.method = method;
                    request.stop = &stop_;
                    request.progress = [&](double part) {
                        share.report(measuring + (1.0 - measuring) * part);
                    };
                    done.outcome = retune::retuneFile(request, *transform);
                    return done;
                };
            },
            callbacks, stop, FileRetuning{RetunedFrom::Measured, retune::interruptedFailure()});
        fraction_ = 1.0;
        done_ = true;
    });
}

BackgroundRetune::~BackgroundRetune()
{
    stop_ = true; // the files under way; the jthread stops the rest and joins
}

} // namespace selvane
