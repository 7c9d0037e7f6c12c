#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineErrors.h"
#include "LoopTimers.h"
#include "MainLoop.h"
#include "ServerSources.h"
#include "SourceSnapshot.h"

namespace selvane::engine {

// The engine's one connection to the sound server: a PulseAudio context run
// by a threaded main loop (the "sound server thread"; PipeWire serves the
// same protocol). The program thread never waits for the server: it sends
// requests and returns, and reads what the server said last, which the sound
// server thread keeps up to date from the server's answers and events. A
// hung server therefore leaves the answers as they were; a dying one marks
// everything unavailable. The only wait is the process's first connection
// (see keepConnected).
//
// All public methods are for the program thread.
class PulseConnection {
public:
    static constexpr int kServerTimeoutMs = 2000;

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // Starts connecting unless a connection is live or under way, or the
    // last attempt began less than a second ago. Never starts a server. Only
    // the process's first attempt waits, at most kServerTimeoutMs, for the
    // server's first listing of its sources, so that start-up finds the
    // devices.
    void keepConnected();

    // ENGINE_OK while connected and the connection's sources are listed;
    // ENGINE_ERROR_TIMEOUT while an attempt has gone unanswered for
    // kServerTimeoutMs; else ENGINE_ERROR_SERVER. The words say so, with the
    // server's own explanation of a failure.
    [[nodiscard]] EngineError availability(std::string &words);
    bool connected();

    // A count that grows whenever the server's devices may have changed: a
    // listing brought other sources or another default, or the connection
    // was lost. Asks nothing of the server.
    uint32_t deviceChanges() const { return deviceChanges_.load(std::memory_order_relaxed); }

    // When a listing newer than `seen` completed: copies it, sets `seen` and
    // returns true.
    bool newerSources(uint64_t &seen, std::vector<SourceSnapshot> &sources,
                      std::string &defaultSource);
    // The source of that server name as listed last.
    std::optional<SourceSnapshot> source(const std::string &name);

    // Ask the server to change a source and take the change into the listing
    // at once; when the server refuses, the next listing shows its view
    // again. Fail only when not connected or the source is not listed.
    [[nodiscard]] EngineError setActivePort(const std::string &source, const std::string &port);
    [[nodiscard]] EngineError setVolume(const std::string &source, float volume);

    // Connected, and the server answered its latest keep-alive request
    // within a second: false while the server hangs.
    bool answering();

    // Holds the main loop's lock: callbacks do not run while it is held.
    class Lock : public pulse::MainLoop::Lock {
    public:
        explicit Lock(PulseConnection &connection) : pulse::MainLoop::Lock(connection.loop_) {}
    };

    // Caller holds a Lock: the live context, or nullptr.
    pa_context *context() { return context_; }
    // Caller holds a Lock: the reason of the last failed request, and the
    // server's own words for it.
    [[nodiscard]] EngineError lastServerError();
    std::string lastServerText();

private:
    // Caller holds a Lock.
    void dropContext();
    bool contextReady() const;
    void waitForFirstListing();
    void onKeepAliveTick();

    static void onContextState(pa_context *context, void *self);     // sound server thread
    static void onServerEvent(pa_context *context, pa_subscription_event_type_t event, uint32_t,
                              void *self);                           // sound server thread
    static void onKeepAliveAnswer(pa_context *, const pa_server_info *, void *self); // likewise
    static void onChangeDone(pa_context *context, int success, void *self);          // likewise

    pulse::MainLoop loop_;
    pa_context *context_ = nullptr;
    bool attempted_ = false;
    pa_usec_t attemptStarted_ = 0;
    std::string failureText_; // the server's words for the latest lost or refused connection
    std::atomic<uint32_t> deviceChanges_{0};
    ServerSources sources_;
    std::unique_ptr<pulse::RepeatingTimer> keepAlive_; // sound server thread
    pa_usec_t keepAliveSent_ = 0; // 0: no keep-alive request unanswered
};

} // namespace selvane::engine
