#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace selvane::analysis {

// How far a batch has come.
struct BatchProgress {
    size_t finished = 0;   // items whose outcome is in
    double fraction = 0.0; // of the whole batch, 0..1: a finished item counts 1,
                           // one under way the share its work has reported
    size_t current = 0;    // the earliest item still under way (the one the
                           // output waits for); the item count when none is
};

template <typename Outcome>
struct OrderedCallbacks {
    // Each item's outcome, in item order, whatever order the work finishes in.
    std::function<void(size_t index, const Outcome &outcome)> deliver;
    // Where the batch stands: after each finished item and, while items are
    // under way, about ten times a second. May be empty.
    std::function<void(const BatchProgress &progress)> progress;
};

// Where the work on one item tells how far it has come; it may be called
// often and from the worker's thread only.
class JobShare {
public:
    void report(double share) { share_.store(std::clamp(share, 0.0, 1.0), std::memory_order_relaxed); }

private:
    template <typename, typename>
    friend class OrderedPool;
    static constexpr size_t kIdle = static_cast<size_t>(-1);
    std::atomic<size_t> item_{kIdle};
    std::atomic<double> share_{0.0};
};

namespace detail {

inline constexpr std::chrono::milliseconds kProgressInterval{100};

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

// The pool behind runInOrder.
template <typename Outcome, typename MakeWorker>
class OrderedPool {
public:
    OrderedPool(size_t count, unsigned jobs, std::stop_token stop, const Outcome &cancelled)
        : count_(count), shares_(std::clamp<size_t>(jobs, 1, std::max<size_t>(count, 1))),
          stop_(std::move(stop)), cancelled_(cancelled), board_(count)
    {
    }

    void run(MakeWorker &makeWorker, const OrderedCallbacks<Outcome> &callbacks)
    {
        std::vector<std::jthread> workers;
        for (JobShare &share : shares_)
            workers.emplace_back([&] { work(makeWorker, share); });
        deliverInOrder(callbacks);
    }

private:
    void work(MakeWorker &makeWorker, JobShare &share)
    {
        auto workOn = makeWorker();
        for (size_t i = nextItem_++; i < count_; i = nextItem_++) {
            if (stop_.stop_requested()) {
                board_.post(i, cancelled_);
                continue;
            }
            share.share_.store(0.0);
            share.item_.store(i);
            Outcome outcome = workOn(i, share);
            share.item_.store(JobShare::kIdle);
            board_.post(i, std::move(outcome));
        }
    }

    void deliverInOrder(const OrderedCallbacks<Outcome> &callbacks)
    {
        // Without a progress callback there is nothing to wake up for.
        const auto wakeUp = callbacks.progress ? std::optional(detail::kProgressInterval)
                                               : std::nullopt;
        size_t finished = 0;
        for (size_t next = 0; next < count_;) {
            finished = board_.waitFor(next, finished, wakeUp);
            if (callbacks.progress)
                callbacks.progress(progressOf(finished, next));
            while (next < count_) {
                std::optional<Outcome> outcome = board_.take(next);
                if (!outcome)
                    break;
                callbacks.deliver(next, *outcome);
                ++next;
            }
        }
        // Outcomes that arrived while earlier ones were delivered were taken
        // without a fresh count: every item has finished now.
        if (callbacks.progress && finished < count_)
            callbacks.progress(BatchProgress{count_, 1.0, count_});
    }

    BatchProgress progressOf(size_t finished, size_t delivered) const
    {
        BatchProgress progress;
        progress.finished = finished;
        progress.current = count_;
        double underWay = 0.0;
        for (const JobShare &share : shares_) {
            const size_t item = share.item_.load();
            if (item == JobShare::kIdle)
                continue;
            underWay += share.share_.load();
            progress.current = std::min(progress.current, item);
        }
        // Delivered items are finished, so the earliest one under way can
        // only be missing when the next to deliver has finished and waits.
        if (progress.current == count_ && delivered < count_ && finished < count_)
            progress.current = delivered;
        progress.fraction =
            count_ == 0 ? 1.0 : std::min(1.0, (static_cast<double>(finished) + underWay) / count_);
        return progress;
    }

    const size_t count_;
    std::vector<JobShare> shares_; // one per worker
    const std::stop_token stop_;
    const Outcome &cancelled_;
    detail::OutcomeBoard<Outcome> board_;
    std::atomic<size_t> nextItem_{0};
};

// Works through items 0..count-1 on up to `jobs` worker threads (at least
// one). Each worker calls makeWorker() once on its own thread, for state it
// keeps across items (a transform), and then the returned function per item
// as workOn(index, JobShare &), which may report the share of the item done.
// Both callbacks run on the calling thread, never at the same time. Once
// `stop` is requested, items not started yet end as `cancelled` (and are
// delivered); stopping those under way is the work's own business.
template <typename Outcome, typename MakeWorker>
void runInOrder(size_t count, unsigned jobs, MakeWorker makeWorker,
                const OrderedCallbacks<Outcome> &callbacks, std::stop_token stop,
                const Outcome &cancelled)
{
    OrderedPool<Outcome, MakeWorker>(count, jobs, std::move(stop), cancelled)
        .run(makeWorker, callbacks);
}

} // namespace selvane::analysis
