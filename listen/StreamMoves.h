#pragma once

#include "ListenFailure.h"
#include "ServerConnection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvane::listen {

struct MovedStream {
    uint32_t input = PA_INVALID_INDEX;
    std::string sink; // the sink it played on before the move
};

// What --move changes: the streams that play and the default output before.
struct MovePlan {
    std::string previousDefault;
    std::vector<MovedStream> streams;
};

// The streams as noted on the virtual output, for a next run to put back:
// "12:out 15:speakers" (sink names hold no blanks or colons).
std::string movedText(const std::vector<MovedStream> &streams);
std::vector<MovedStream> parseMoved(const std::string &text);

// Moves the streams that play onto the virtual output and makes it the
// default, and puts both back as they were. Program thread.
class StreamMoves {
public:
    // The streams that play now and the default output; nothing when the
    // server fails.
    static std::optional<MovePlan> plan(ServerConnection &connection);

    StreamMoves(ServerConnection &connection, MovePlan plan)
        : connection_(connection), plan_(std::move(plan))
    {
    }
    ~StreamMoves() { restore(); }
    StreamMoves(const StreamMoves &) = delete;
    StreamMoves &operator=(const StreamMoves &) = delete;

    // The planned streams go to `sink`, which becomes the default. A stream
    // that cannot move (it asked not to) keeps playing where it is.
    [[nodiscard]] ListenOutcome moveTo(const std::string &sink);
    // The moved streams go back to their sinks, and the default back to
    // what it was, until the server shows them so; during a stop, as long
    // as the stop waits (ServerConnection::beginStop), else one round.
    void restore();

private:
    // Drops from what is to be put back what is back by now, or cannot be
    // (gone); false when the server does not say.
    bool forgetWhatIsBack();

    ServerConnection &connection_;
    MovePlan plan_;
    std::vector<MovedStream> moved_;
    bool defaultChanged_ = false;
};

} // namespace selvane::listen
