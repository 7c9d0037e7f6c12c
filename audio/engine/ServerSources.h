#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "MainLoop.h"
#include "SourceSnapshot.h"

namespace selvane::engine {

// The sound server's sources and default source as it listed them last,
// kept up to date on the sound server thread: every event about sources or
// the server asks for a fresh listing, so the program thread answers device
// and input questions from here without asking the server anything.
//
// Every method runs with the main loop's lock held: in the loop's callbacks
// (sound server thread) or under PulseConnection::Lock (program thread).
class ServerSources {
public:
    // `changes` grows whenever a listing brings other devices (names,
    // descriptions, the default source) than the one before it.
    ServerSources(pulse::MainLoop &loop, std::atomic<uint32_t> &changes);
    ServerSources(const ServerSources &) = delete;
    ServerSources &operator=(const ServerSources &) = delete;

    // Asks `context` for its default source and its sources; a request made
    // while a listing is under way is made again once that one ends.
    void list(pa_context *context);
    // A new connection: what the old one had under way is void, and its
    // first listing counts as a change.
    void restart();

    // A listing completed since the latest restart().
    bool listed() const { return listed_; }
    // Grows with every listing that completed.
    uint64_t generation() const { return generation_; }
    const std::vector<SourceSnapshot> &sources() const { return sources_; }
    const std::string &defaultSource() const { return defaultSource_; }
    // The source of that server name, or nullptr.
    SourceSnapshot *find(const std::string &name);

private:
    static void onServer(pa_context *, const pa_server_info *info, void *self);
    static void onSource(pa_context *context, const pa_source_info *info, int eol, void *self);
    void publish();

    pulse::MainLoop &loop_;
    std::atomic<uint32_t> &changes_;
    pa_context *listing_ = nullptr; // the context a listing is under way on
    bool again_ = false;            // list once more when it ends
    bool listed_ = false;
    uint64_t generation_ = 0;
    std::vector<SourceSnapshot> sources_, incoming_;
    std::string defaultSource_, incomingDefault_;
};

} // namespace selvane::engine
