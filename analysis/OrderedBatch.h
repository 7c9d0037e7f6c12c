#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace selvane::analysis {

template <typename Outcome>
struct OrderedCallbacks {
    // Each item's outcome, in item order, whatever order the work finishes in.
    std::function<void(size_t index, const Outcome &outcome)> deliver;
    // How many items are finished so far; may be empty.
    std::function<void(size_t finished)> progress;
};

namespace detail {

// Outcomes finished by the workers, waiting to be delivered in order.
template <typename Outcome>
class OutcomeBoard {
public:
    explicit OutcomeBoard(size_t count) : outcomes_(count) {}

    void post(size_t index, Outcome outcome)
    {
        {
            std::lock_guard lock(mutex_);
            outcomes_[index] = std::move(outcome);
            ++finished_;
        }
        changed_.notify_one();
    }

    // Waits until the outcome at `index` is there or more items have
    // finished than `seen`; returns the finished count.
    size_t waitFor(size_t index, size_t seen)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return outcomes_[index] || finished_ > seen; });
        return finished_;
    }

    // The outcome at `index` if it is there, handed over and released.
    std::optional<Outcome> take(size_t index)
    {
        std::lock_guard lock(mutex_);
        std::optional<Outcome> outcome = std::move(outcomes_[index]);
        outcomes_[index].reset();
        return outcome;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<Outcome>> outcomes_;
    size_t finished_ = 0;
};

} // namespace detail

// Works through items 0..count-1 on up to `jobs` worker threads (at least
// one). Each worker calls makeWorker() once on its own thread, for state it
// keeps across items (a transform), and then the returned function per item.
// Both callbacks run on the calling thread, never at the same time.
template <typename Outcome, typename MakeWorker>
void runInOrder(size_t count, unsigned jobs, MakeWorker makeWorker,
                const OrderedCallbacks<Outcome> &callbacks)
{
    detail::OutcomeBoard<Outcome> board(count);
    std::atomic<size_t> nextItem{0};
    auto work = [&] {
        auto workOn = makeWorker();
        for (size_t i = nextItem++; i < count; i = nextItem++)
            board.post(i, workOn(i));
    };
    const size_t workerCount = std::clamp<size_t>(jobs, 1, std::max<size_t>(count, 1));
    std::vector<std::jthread> workers;
    for (size_t w = 0; w < workerCount; ++w)
        workers.emplace_back(work);

    size_t finished = 0;
    for (size_t next = 0; next < count;) {
        finished = board.waitFor(next, finished);
        if (callbacks.progress)
            callbacks.progress(finished);
        while (next < count) {
            std::optional<Outcome> outcome = board.take(next);
            if (!outcome)
                break;
            callbacks.deliver(next, *outcome);
            ++next;
        }
    }
    // Outcomes that arrived while earlier ones were delivered were taken
    // without a fresh count: every item has finished now.
    if (callbacks.progress && finished < count)
        callbacks.progress(count);
}

} // namespace selvane::analysis
