#include "BatchAnalysis.h"

#include "FileAnalysis.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace selvane::analysis {
namespace {

constexpr std::chrono::milliseconds kProgressInterval{100};

// What one worker is analysing and how far it has come.
struct WorkerSlot {
    static constexpr size_t kIdle = static_cast<size_t>(-1);
    std::atomic<size_t> input{kIdle};
    std::atomic<double> share{0.0}; // of that input decoded, 0..1
};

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
    // finished than `seen`, or at most `limit` when it is given; returns the
    // finished count.
    size_t waitFor(size_t index, size_t seen, std::optional<std::chrono::milliseconds> limit)
    {
        std::unique_lock lock(mutex_);
        auto ready = [&] { return outcomes_[index] || finished_ > seen; };
        if (limit)
            changed_.wait_for(lock, *limit, ready);
        else
            changed_.wait(lock, ready);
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

const Failure kCancelled{FailureReason::Cancelled, "stopped before the start"};

AnalysisOutcome analyseInput(const InputFile &input, const AnalysisOptions &options,
                             SpectrumTransform &transform, const ProgressReport &report)
{
    if (input.failure)
        return *input.failure;
    try {
        return analyseFile(input.path, options, transform, report);
    } catch (const std::exception &error) {
        return Failure{FailureReason::AnalysisFailed, error.what()};
    }
}

double shareOf(const DecodeProgress &progress)
{
    if (progress.secondsExpected <= 0.0)
        return 0.0;
    return std::clamp(progress.secondsDecoded / progress.secondsExpected, 0.0, 1.0);
}

BatchProgress progressOf(size_t finished, size_t delivered, size_t inputCount,
                         const std::vector<WorkerSlot> &slots)
{
    BatchProgress progress;
    progress.finished = finished;
    progress.current = inputCount;
    double underWay = 0.0;
    for (const WorkerSlot &slot : slots) {
        const size_t input = slot.input.load();
        if (input == WorkerSlot::kIdle)
            continue;
        underWay += slot.share.load();
        progress.current = std::min(progress.current, input);
    }
    // Delivered inputs are finished, so the earliest one under way can only
    // be missing when the next to deliver has finished and waits.
    if (progress.current == inputCount && delivered < inputCount && finished < inputCount)
        progress.current = delivered;
    progress.fraction =
        inputCount == 0 ? 1.0
                        : std::min(1.0, (static_cast<double>(finished) + underWay) / inputCount);
    return progress;
}

} // namespace

void analyseBatch(const std::vector<InputFile> &inputs, const AnalysisOptions &options,
                  unsigned jobs, const BatchCallbacks &callbacks, std::stop_token stop)
{
    OutcomeBoard board(inputs.size());
    const size_t workerCount = std::clamp<size_t>(jobs, 1, std::max<size_t>(inputs.size(), 1));
    std::vector<WorkerSlot> slots(workerCount);
    std::atomic<size_t> nextInput{0};
    auto work = [&](WorkerSlot &slot) {
        SpectrumTransform transform;
        const ProgressReport report = [&](const DecodeProgress &progress) {
            slot.share.store(shareOf(progress), std::memory_order_relaxed);
            return !stop.stop_requested();
        };
        for (size_t i = nextInput++; i < inputs.size(); i = nextInput++) {
            if (stop.stop_requested()) {
                board.post(i, kCancelled);
                continue;
            }
            slot.share.store(0.0);
            slot.input.store(i);
            AnalysisOutcome outcome = analyseInput(inputs[i], options, transform, report);
            slot.input.store(WorkerSlot::kIdle);
            board.post(i, std::move(outcome));
        }
    };
    std::vector<std::jthread> workers;
    for (WorkerSlot &slot : slots)
        workers.emplace_back(work, std::ref(slot));

    // Without a progress callback there is nothing to wake up for.
    const auto wakeUp = callbacks.progress ? std::optional(kProgressInterval) : std::nullopt;
    size_t finished = 0;
    for (size_t next = 0; next < inputs.size();) {
        finished = board.waitFor(next, finished, wakeUp);
        if (callbacks.progress)
            callbacks.progress(progressOf(finished, next, inputs.size(), slots));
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
        callbacks.progress(BatchProgress{inputs.size(), 1.0, inputs.size()});
}

} // namespace selvane::analysis
