#pragma once

#include "ListenFailure.h"
#include "MainLoop.h"
#include "ServerContext.h"

#include <pulse/pulseaudio.h>

#include <atomic>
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

    // Caller holds a Lock: gives the requests sent without waiting (see
    // ServerQueries) up to `limitMs` to be answered. Whatever is unanswered
    // then has still reached the server's socket, which a hung server reads
    // once it goes on, so a stop never waits for a server that does not
    // answer.
    void settle(int limitMs);

    // Any thread holding a Lock, or the sound server thread.
    void wake();
    pa_context *context() { return context_; }
    // Caller holds a Lock: the connection is up.
    bool alive() const;
    // Caller holds a Lock: the server's reason for the last failure.
    std::string lastError() const;

private:
    static void onContextState(pa_context *context, void *self); // sound server thread

    pulse::MainLoop loop_;
    pa_context *context_ = nullptr;
    const std::atomic<bool> *giveUp_ = nullptr;
};

} // namespace selvane::listen
