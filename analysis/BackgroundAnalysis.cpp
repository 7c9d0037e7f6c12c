/*
 * Runs input collection and batch analysis on a single jthread started by the constructor.
 * Outcomes are appended as they are delivered, and progress is published through atomics; done_ is
 * set last, after fraction_ is 1.
 */
#include "BackgroundAnalysis.h"

#include "BatchAnalysis.h"
#include "WorkerCount.h"

namespace selvane::analysis {

BackgroundAnalysis::BackgroundAnalysis(std::vector<std::filesystem::path> paths,
                                       const AnalysisOptions &options)
{
    const unsigned jobs = workerCount(1); // a core kept for the window
    worker_ = std::jthread([this, paths = std::move(paths), options, jobs](std::stop_token stop) {
        inputs_ = collectInputs(paths, stop);
        outcomes_.reserve(inputs_.size());
        BatchCallbacks callbacks;
        callbacks.deliver = [this](size_t, const AnalysisOutcome &outcome) {
            // Outcomes are appended in delivery order, which matches inputs_ because runInOrder
            // hands them out in input order.
            outcomes_.push_back(outcome);
        };
        callbacks.progress = [this](const BatchProgress &progress) {
            fraction_ = progress.fraction;
        };
        analyseBatch(inputs_, options, jobs, callbacks, stop);
        // Set to 1 even after a stop, so the progress ends full whenever done() turns true.
        fraction_ = 1.0;
        done_ = true;
    });
}

} // namespace selvane::analysis
