#include "BackgroundRetune.h"

#include "AudioRetuning.h"
#include "OrderedBatch.h"
#include "SpectrumTransform.h"
#include "WorkerCount.h"

#include <memory>

namespace selvane {

BackgroundRetune::BackgroundRetune(std::vector<retune::PlannedFile> plan,
                                   retune::RetuneMethod method, double toHz)
    : plan_(std::move(plan))
{
    outcomes_.reserve(plan_.size());
    const unsigned jobs = workerCount(1); // a core kept for the window
    worker_ = std::jthread([this, method, toHz, jobs](std::stop_token stop) {
        analysis::OrderedCallbacks<retune::RetuneOutcome> callbacks;
        callbacks.deliver = [this](size_t, const retune::RetuneOutcome &outcome) {
            outcomes_.push_back(outcome);
        };
        callbacks.progress = [this](const analysis::BatchProgress &progress) {
            fraction_ = progress.fraction;
        };
        analysis::runInOrder<retune::RetuneOutcome>(
            plan_.size(), jobs,
            [&] {
                return [&, transform = std::make_unique<SpectrumTransform>()](
                           size_t i, analysis::JobShare &share) {
                    const retune::PlannedFile &file = plan_[i];
                    if (file.failure)
                        return retune::RetuneOutcome(*file.failure);
                    retune::RetuneRequest request;
                    request.input = file.input;
                    request.output = file.output;
                    request.toHz = toHz;
                    request.method = method;
                    request.stop = &stop_;
                    request.progress = [&share](double done) { share.report(done); };
                    return retune::retuneFile(request, *transform);
                };
            },
            callbacks, stop, retune::RetuneOutcome(retune::interruptedFailure()));
        fraction_ = 1.0;
        done_ = true;
    });
}

BackgroundRetune::~BackgroundRetune()
{
    stop_ = true; // the files under way; the jthread stops the rest and joins
}

} // namespace selvane
