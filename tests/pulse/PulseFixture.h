#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

#include "MainLoop.h"
#include "PulseServer.h"
#include "ServerContext.h"

namespace selvane::pulse::testing {

// Generous: waits that pass end far sooner, even on a loaded machine.
constexpr std::chrono::seconds kBound{20};

// A private server and a running loop with a context on it, connected by
// connect(). The context's state changes wake the loop's waits.
class PulseFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(loop.valid());
        ASSERT_TRUE(loop.start());
    }

    void TearDown() override
    {
        server.resume();
        MainLoop::Lock lock(loop);
        releaseContext(context);
    }

    // Begins connecting and waits up to `limit` for the outcome.
    bool connect(std::chrono::milliseconds limit = kBound)
    {
        MainLoop::Lock lock(loop);
        context = newContext(loop, "Selvane pulse test", onState, &loop);
        std::string failure;
        if (!context || !startConnecting(context, failure))
            return false;
        return waitUntil(loop, context, [this] { return ready(context); }, limit);
    }

    // Runs `wait` with the lock held on a thread of its own, as a program
    // thread would; `started` is ready once the wait is under way.
    std::future<bool> waitElsewhere(std::function<bool()> wait)
    {
        return std::async(std::launch::async, [this, wait = std::move(wait)] {
            MainLoop::Lock lock(loop);
            return wait();
        });
    }

    // For a done() that is never true: marks the wait as under way.
    bool underWay()
    {
        if (!waitStarted_.exchange(true))
            started_.set_value();
        return false;
    }
    bool startedInTime() { return started_.get_future().wait_for(kBound) == std::future_status::ready; }

    static void onState(pa_context *, void *loop) { static_cast<MainLoop *>(loop)->signal(); }

    selvane::testing::PulseServer server;
    MainLoop loop;
    pa_context *context = nullptr;

private:
    std::atomic<bool> waitStarted_{false};
    std::promise<void> started_;
};

} // namespace selvane::pulse::testing
