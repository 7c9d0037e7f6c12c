#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EngineErrors.h"
#include "SourceSnapshot.h"

namespace selvane::engine {

// The engine's one connection to the sound server: a PulseAudio context run
// by a threaded main loop (the "sound server thread"; PipeWire serves the
// same protocol). The program thread makes requests and waits for their
// answers; every wait ends after kServerTimeoutMs at most, or as soon as the
// connection fails, so a missing, hung or dying server never blocks the
// caller. A lost connection is made anew by the next connect().
//
// All public methods are for the program thread.
class PulseConnection {
public:
    static constexpr int kServerTimeoutMs = 2000;

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // Connects unless a live connection exists. Never starts a server.
    EngineError connect();
    bool connected();

    // A count that grows whenever the server's sources or its default source
    // may have changed: a source came or went, the default moved, the
    // connection was lost or made. The server tells of those events itself
    // (a subscription), so nothing is asked of it while nothing changes.
    // While no server answers, this tries to connect, at most once a second.
    uint32_t deviceChanges();

    EngineError listSources(std::vector<SourceSnapshot> &sources, std::string &defaultSource);
    EngineError querySource(const std::string &name, SourceSnapshot &source);
    EngineError setActivePort(const std::string &source, const std::string &port);
    EngineError setVolume(const std::string &source, uint8_t channels, float volume);

    // Holds the main loop's lock: callbacks do not run while it is held.
    class Lock {
    public:
        explicit Lock(PulseConnection &connection);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pa_threaded_mainloop *loop_;
    };

    // Caller holds a Lock and has a live context. Waits until done() holds
    // (ENGINE_OK), the connection fails (ENGINE_ERROR_SERVER) or the time
    // limit passes (ENGINE_ERROR_TIMEOUT). Callbacks that change what done()
    // looks at must call wake().
    EngineError waitFor(const std::function<bool()> &done);

    // Sound server thread: wakes the program thread's waitFor().
    void wake();

    // Caller holds a Lock: the live context, or nullptr.
    pa_context *context() { return context_; }

    // Caller holds a Lock: the reason of the last failed request.
    EngineError lastServerError();

private:
    // Caller holds a Lock.
    EngineError complete(pa_operation *operation);
    void dropContext();
    void subscribe();

    static void onContextState(pa_context *context, void *self);     // sound server thread
    static void onServerEvent(pa_context *, pa_subscription_event_type_t event, uint32_t,
                              void *self);                           // sound server thread

    pa_threaded_mainloop *loop_;
    pa_context *context_ = nullptr;
    bool loopRunning_ = false;
    std::atomic<uint32_t> deviceChanges_{0};
    std::chrono::steady_clock::time_point lastConnectAttempt_{};
};

} // namespace selvane::engine
