#include "BatchAnalysis.h"

#include "FileAnalysis.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace selvane::analysis {
namespace {

// Outcomes finished by the workers, waiting to be delivered in order.
class OutcomeBoard {
public:
    explicit OutcomeBoard(size_t count) : outcomes_(count) {}

    void post(size_t index, AnalysisOutcome outcome)
    {
        {
            std::lock_guard lock(mutex_);
            outcomes_[index] = std::move(outcome);
            ++finished_;
        }
        changed_.notify_one();
    }

    // Waits until the outcome at `index` is there or more inputs have
    // finished than `seen`; returns the finished count.
    size_t waitFor(size_t index, size_t seen)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return outcomes_[index] || finished_ > seen; });
        return finished_;
    }

    // The outcome at `index` if it is there, handed over and released.
    std::optional<AnalysisOutcome> take(size_t index)
    {
        std::lock_guard lock(mutex_);
        std::optional<AnalysisOutcome> outcome = std::move(outcomes_[index]);
        outcomes_[index].reset();
        return outcome;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<AnalysisOutcome>> outcomes_;
    size_t finished_ = 0;
};

AnalysisOutcome analyseInput(const InputFile &input, const AnalysisOptions &options,
                             SpectrumTransform &transform)
{
    if (input.failure)
        return *input.failure;
    try {
        return analyseFile(input.path, options, transform);
    } catch (const std::exception &error) {
        return Failure{FailureReason::AnalysisFailed, error.what()};
    }
}

} // namespace

void analyseBatch(const std::vector<InputFile> &inputs, const AnalysisOptions &options,
                  unsigned jobs, const BatchCallbacks &callbacks)
{
    OutcomeBoard board(inputs.size());
    std::atomic<size_t> nextInput{0};
    auto work = [&] {
        SpectrumTransform transform;
        for (size_t i = nextInput++; i < inputs.size(); i = nextInput++)
            board.post(i, analyseInput(inputs[i], options, transform));
    };
    const size_t workerCount = std::clamp<size_t>(jobs, 1, std::max<size_t>(inputs.size(), 1));
    std::vector<std::jthread> workers;
    for (size_t w = 0; w < workerCount; ++w)
        workers.emplace_back(work);

    size_t finished = 0;
    for (size_t next = 0; next < inputs.size();) {
        finished = board.waitFor(next, finished);
        if (callbacks.progress)
            callbacks.progress(finished);
        while (next < inputs.size()) {
            std::optional<AnalysisOutcome> outcome = board.take(next);
            if (!outcome)
                break;
            callbacks.deliver(next, *outcome);
            ++next;
        }
    }
    // Outcomes that arrived while earlier ones were delivered were taken
    // without a fresh count: every input has finished now.
    if (callbacks.progress && finished < inputs.size())
        callbacks.progress(inputs.size());
}

} // namespace selvane::analysis
