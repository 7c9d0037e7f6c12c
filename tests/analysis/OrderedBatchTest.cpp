// The ordered worker pool both programs run their files on: outcomes in
// item order, the share a job reports seen while it runs, stopping.

#include "OrderedBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace selvane::analysis {
namespace {

using namespace std::chrono_literals;

struct Seen {
    std::vector<size_t> delivered; // item indexes, in delivery order
    std::vector<int> outcomes;
    std::vector<BatchProgress> seen;
};

// Work whose items finish in an order the test chooses: each waits until
// the items it names have finished (or gives up after a few seconds, and the
// test fails), and the order they finished in is kept.
class FinishingOrder {
public:
    void waitFor(const std::vector<size_t> &items)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 5s, [&] {
            return std::ranges::all_of(items, [&](size_t item) {
                return std::ranges::find(finished_, item) != finished_.end();
            });
        });
    }
    void finish(size_t item)
    {
        {
            std::lock_guard lock(mutex_);
            finished_.push_back(item);
        }
        changed_.notify_all();
    }
    std::vector<size_t> finished()
    {
        std::lock_guard lock(mutex_);
        return finished_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<size_t> finished_;
};

TEST(OrderedBatch, DeliversInItemOrderWhateverOrderTheWorkFinishesIn)
{
    Seen run;
    OrderedCallbacks<int> callbacks;
    callbacks.deliver = [&](size_t i, const int &outcome) {
        run.delivered.push_back(i);
        run.outcomes.push_back(outcome);
    };
    // Three workers; in each group of three items the later ones finish
    // first: item 0 waits for 1 and 2, item 1 for 2, and so on.
    FinishingOrder order;
    runInOrder<int>(
        6, 3,
        [&] {
            return [&](size_t i, JobShare &) {
                std::vector<size_t> later;
                for (size_t j = i + 1; j % 3 != 0; ++j)
                    later.push_back(j);
                order.waitFor(later);
                order.finish(i);
                return static_cast<int>(i * 10);
            };
        },
        callbacks, {}, -1);
    EXPECT_EQ(order.finished(), (std::vector<size_t>{2, 1, 0, 5, 4, 3}));
    EXPECT_EQ(run.delivered, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(run.outcomes, (std::vector<int>{0, 10, 20, 30, 40, 50}));
}

TEST(OrderedBatch, TheShareOfAJobUnderWayShowsInTheFraction)
{
    Seen run;
    std::atomic<bool> halfSeen{false};
    OrderedCallbacks<int> callbacks;
    callbacks.deliver = [&](size_t, const int &outcome) { run.outcomes.push_back(outcome); };
    callbacks.progress = [&](const BatchProgress &p) {
        run.seen.push_back(p);
        if (p.finished == 0 && p.fraction >= 0.25)
            halfSeen = true;
    };
    // Item 0 reports half of its work done, then waits until the progress
    // has shown it (or gives up after a few seconds, and the test fails).
    runInOrder<int>(
        2, 1,
        [&] {
            return [&](size_t i, JobShare &share) {
                if (i == 0) {
                    share.report(0.5);
                    for (int wait = 0; wait < 300 && !halfSeen; ++wait)
                        std::this_thread::sleep_for(10ms);
                }
                return static_cast<int>(i);
            };
        },
        callbacks, {}, -1);
    EXPECT_TRUE(halfSeen);
    ASSERT_FALSE(run.seen.empty());
    for (const BatchProgress &p : run.seen) {
        EXPECT_GE(p.fraction, 0.0);
        EXPECT_LE(p.fraction, 1.0);
    }
    EXPECT_EQ(run.seen.back().finished, 2u);
    EXPECT_EQ(run.seen.back().fraction, 1.0);
    EXPECT_EQ(run.seen.back().current, 2u);
    EXPECT_EQ(run.outcomes, (std::vector<int>{0, 1}));
}

TEST(OrderedBatch, ItemsNotStartedAfterAStopEndAsCancelled)
{
    Seen run;
    std::stop_source stop;
    OrderedCallbacks<int> callbacks;
    callbacks.deliver = [&](size_t, const int &outcome) { run.outcomes.push_back(outcome); };
    // One worker: the stop asked for during item 1 leaves items 2 and 3
    // unstarted; the work itself finishes item 1.
    runInOrder<int>(
        4, 1,
        [&] {
            return [&](size_t i, JobShare &) {
                if (i == 1)
                    stop.request_stop();
                return static_cast<int>(i);
            };
        },
        callbacks, stop.get_token(), -1);
    EXPECT_EQ(run.outcomes, (std::vector<int>{0, 1, -1, -1}));
}

TEST(OrderedBatch, AnEmptyBatchDeliversNothing)
{
    bool called = false;
    OrderedCallbacks<int> callbacks;
    callbacks.deliver = [&](size_t, const int &) { called = true; };
    runInOrder<int>(
        0, 4, [] { return [](size_t, JobShare &) { return 0; }; }, callbacks, {}, -1);
    EXPECT_FALSE(called);
}

} // namespace
} // namespace selvane::analysis
