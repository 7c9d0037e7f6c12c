#pragma once

#include "ServerConnection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace selvane::listen {

// Moves the streams that play onto the virtual output and makes it the
// default, and puts both back as they were. Program thread.
class StreamMoves {
public:
    explicit StreamMoves(ServerConnection &connection) : connection_(connection) {}
    ~StreamMoves() { restore(); }
    StreamMoves(const StreamMoves &) = delete;
    StreamMoves &operator=(const StreamMoves &) = delete;

    // Every stream not already on `sink`, except `keep` (our own playback),
    // goes to `sink`, which becomes the default. Empty on success.
    std::string moveTo(const std::string &sink, uint32_t keep);
    // The moved streams that still play go back to their sinks, and the
    // default back to what it was.
    void restore();

private:
    struct Moved {
        uint32_t input;
        std::string sink; // its sink before the move
    };

    ServerConnection &connection_;
    std::vector<Moved> moved_;
    std::string previousDefault_;
};

} // namespace selvane::listen
