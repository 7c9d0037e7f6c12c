// A context on a real private server: it connects, and every wait on it
// ends, whether the answer comes, the server hangs (SIGSTOP), the server
// dies, or the waiter gives up.
#include <pulse/introspect.h>
#include <pulse/operation.h>

#include "PulseFixture.h"

namespace selvane::pulse::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using ServerContext = PulseFixture;

bool finished(pa_operation *operation)
{
    return pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
}

// Asks for the server's name; the answer wakes the loop's waits.
struct NameRequest {
    explicit NameRequest(MainLoop &loop) : loop(loop) {}
    NameRequest(const NameRequest &) = delete;
    NameRequest &operator=(const NameRequest &) = delete;

    MainLoop &loop;
    std::string name;
    pa_operation *operation = nullptr;

    // The lock held.
    void send(pa_context *context) { operation = pa_context_get_server_info(context, onInfo, this); }
    ~NameRequest()
    {
        MainLoop::Lock lock(loop);
        if (!operation)
            return;
        pa_operation_cancel(operation); // a late answer finds no request
        pa_operation_unref(operation);
    }
    static void onInfo(pa_context *, const pa_server_info *info, void *self)
    {
        auto *request = static_cast<NameRequest *>(self);
        request->name = info && info->server_name ? info->server_name : "";
        request->loop.signal();
    }
};

TEST_F(ServerContext, ConnectsAndARequestIsAnswered)
{
    ASSERT_TRUE(connect());
    MainLoop::Lock lock(loop);
    EXPECT_TRUE(ready(context));
    EXPECT_TRUE(good(context));
    NameRequest request(loop);
    request.send(context);
    ASSERT_NE(request.operation, nullptr);
    EXPECT_TRUE(waitUntil(loop, context, [&] { return finished(request.operation); }, kBound));
    EXPECT_FALSE(request.name.empty());
}

// A connection refused ends the wait for it at once, long before its limit.
TEST_F(ServerContext, WithoutAServerTheWaitToConnectEndsAtOnce)
{
    server.kill(); // its socket stays, refusing connections
    auto connected = waitElsewhere([this] { return connect(std::chrono::minutes(10)); });
    ASSERT_EQ(connected.wait_for(kBound), std::future_status::ready)
        << "the wait to connect went on after the server refused";
    EXPECT_FALSE(connected.get());
    MainLoop::Lock lock(loop);
    EXPECT_FALSE(good(context));
}

// A server that stops answering keeps its socket: only the deadline ends
// the wait, and not before it has passed.
TEST_F(ServerContext, AWaitOnAStoppedServerEndsAtItsLimit)
{
    ASSERT_TRUE(connect());
    server.suspend();
    constexpr auto kLimit = 300ms;
    Clock::duration waited{};
    NameRequest request(loop);
    auto answered = waitElsewhere([&] {
        request.send(context);
        const auto begun = Clock::now();
        const bool done =
            waitUntil(loop, context, [&] { return finished(request.operation); }, kLimit);
        waited = Clock::now() - begun;
        return done;
    });
    if (answered.wait_for(kBound) != std::future_status::ready)
        server.resume(); // its answer ends the wait
    ASSERT_EQ(answered.wait_for(0s), std::future_status::ready) << "the wait outlived its limit";
    EXPECT_FALSE(answered.get());
    EXPECT_GE(waited, kLimit) << "the wait ended before its limit";
    MainLoop::Lock lock(loop);
    EXPECT_TRUE(good(context)) << "a hung server is still connected";
}

// A server that dies fails the context, which ends the wait at once.
TEST_F(ServerContext, AWaitEndsWhenTheServerDies)
{
    ASSERT_TRUE(connect());
    // Longer than the bound below: a wait that ends only at its limit fails.
    constexpr auto kLimit = kBound + 10s;
    auto result =
        waitElsewhere([&] { return waitUntil(loop, context, [&] { return underWay(); }, kLimit); });
    ASSERT_TRUE(startedInTime());
    server.kill();
    ASSERT_EQ(result.wait_for(kBound), std::future_status::ready)
        << "the wait went on after the server died";
    EXPECT_FALSE(result.get());
    MainLoop::Lock lock(loop);
    EXPECT_FALSE(good(context));
}

// A stop asked for while the server hangs ends the wait soon after.
TEST_F(ServerContext, AWaitGivesUpWhenAsked)
{
    ASSERT_TRUE(connect());
    server.suspend();
    std::atomic<bool> giveUp{false};
    NameRequest request(loop);
    auto answered = waitElsewhere([&] {
        request.send(context);
        return waitUntil(loop, context,
                         [&] { return underWay() || finished(request.operation); },
                         kBound + 10s, &giveUp);
    });
    ASSERT_TRUE(startedInTime());
    giveUp = true;
    if (answered.wait_for(kBound) != std::future_status::ready)
        server.resume(); // its answer ends the wait
    ASSERT_EQ(answered.wait_for(0s), std::future_status::ready) << "the wait did not give up";
    EXPECT_FALSE(answered.get()) << "the wait did not give up";
}

} // namespace
} // namespace selvane::pulse::testing
