#pragma once

#include "ListenFailure.h"
#include "MainLoop.h"
#include "ServerContext.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace selvane::listen {

// One connection to the sound server: a PulseAudio context run by a threaded
// main loop (the "sound server thread"; PipeWire serves the same protocol).
// The program thread makes requests and waits for their answers; every wait
// ends after kTimeoutMs at most, or as soon as the connection fails, so a
// missing or hung server never blocks the caller.
//
// Public methods are for the program thread unless they say otherwise.
class ServerConnection {
public:
    static constexpr int kTimeoutMs = 3000;
    // A connection is given longer: on a busy machine a server that has
    // just started can take seconds to let a client in, and a stop while
    // it waits gives up at once anyway (giveUpWhen).
    static constexpr int kConnectTimeoutMs = 10000;
    // A stop takes a server that has answered nothing for this long as hung.
    static constexpr int kHungMs = 250;

    ServerConnection();
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // Connects, never starting a server.
    [[nodiscard]] ListenOutcome connect(const char *clientName);
    // From now on every wait also ends within pulse::kGiveUpCheck once `*flag`
    // is set (a stop was asked for while the server is slow to answer).
    void giveUpWhen(const std::atomic<bool> *flag) { giveUp_ = flag; }

    // Holds the main loop's lock: callbacks do not run while it is held.
    class Lock : public pulse::MainLoop::Lock {
    public:
        explicit Lock(ServerConnection &connection) : pulse::MainLoop::Lock(connection.loop_) {}
    };

    // Caller holds a Lock. Waits until done() holds (true), the connection
    // fails or `limitMs` passes (false). Callbacks that change what done()
    // looks at call wake().
    bool waitFor(const std::function<bool()> &done, int limitMs = kTimeoutMs);
    // Caller holds a Lock: waits for `operation` to finish and releases it;
    // false when it could not be started or did not finish.
    bool complete(pa_operation *operation);

    // From now on the waits are a stop's: they wait as long as the server
    // goes on answering, up to kTimeoutMs in all, but once it has answered
    // nothing for kHungMs it is taken as hung and no wait waits any more.
    // A request still goes out then: even a wait with no time left lets the
    // main loop write it to the server's socket, which a hung server reads
    // once it goes on. The giveUpWhen() flag no longer counts.
    void beginStop();
    // During a stop: its waits may still wait.
    bool patient() const { return stopping_ && !outOfPatience_; }

    // Any thread holding a Lock, or the sound server thread.
    void wake();
    pa_context *context() { return context_; }
    // Caller holds a Lock: the connection is up.
    bool alive() const;
    // Caller holds a Lock: the server's reason for the last failure.
    std::string lastError() const;

private:
    static void onContextState(pa_context *context, void *self); // sound server thread
    // `limitMs` cut to what a stop has left.
    int stopLimit(int limitMs) const;

    pulse::MainLoop loop_;
    pa_context *context_ = nullptr;
    const std::atomic<bool> *giveUp_ = nullptr;

    using Clock = std::chrono::steady_clock;
    bool stopping_ = false;
    bool outOfPatience_ = false;
    Clock::time_point stopEnd_;
    Clock::time_point lastAnswer_; // of a stop's wait
};

} // namespace selvane::listen
