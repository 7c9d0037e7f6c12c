#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selvane::listen {

// Why listening could not start, or could not go on.
enum class ListenFailureReason {
    NoServer,         // no sound server answers
    ServerFailed,     // the server failed a request, or went away
    NoOutput,         // no real output of that name, or none at all
    OwnOutput,        // the real output asked for is the virtual one
    OutputTaken,      // an output named selvane_432 exists that Selvane did not make
    AlreadyListening, // another Selvane process listens
    StreamFailed,     // the record or playback stream could not start
    Stopped,          // a stop was asked for before listening had started
};

// The reason in words: "no server", "output taken", ...
std::string_view reasonKeyword(ListenFailureReason reason);

struct ListenFailure {
    ListenFailureReason reason;
    std::string detail; // the whole sentence the user reads
};

// What a step that yields nothing came to: nothing when it was done, else
// why not.
using ListenOutcome = std::optional<ListenFailure>;

} // namespace selvane::listen
