#pragma once

#include "ListenFailure.h"
#include "ServerConnection.h"
#include "ServerQueries.h"
#include "StreamMoves.h"

#include <cstdint>
#include <string>

namespace selvane::listen {

constexpr const char *kVirtualSinkName = "selvane_432";
constexpr const char *kVirtualSinkDescription = "Selvane: A = 432 Hz";
// Noted on the sink, so that what a killed process left behind can be put
// back at the next start: the id of the process that made it, and what
// --move changed (the default output before, the streams and their sinks).
constexpr const char *kOwnerProperty = "selvane.listen.pid";
constexpr const char *kPreviousDefaultProperty = "selvane.listen.previous_default";
constexpr const char *kMovedProperty = "selvane.listen.moved";

// The virtual output players choose: a null sink whose monitor carries what
// they play. Program thread.
class VirtualOutput {
public:
    explicit VirtualOutput(ServerConnection &connection) : connection_(connection) {}
    ~VirtualOutput() { remove(); }
    VirtualOutput(const VirtualOutput &) = delete;
    VirtualOutput &operator=(const VirtualOutput &) = delete;

    // Makes the sink with the sample format and channels of `like`, noting
    // `moves` (when given) on it.
    [[nodiscard]] ListenOutcome create(const SinkSnapshot &like, const MovePlan *moves);
    // The server moves what still plays into it to the default output.
    // During a stop, waited for until it is gone, as long as the stop waits
    // (ServerConnection::beginStop).
    void remove();

    std::string monitorName() const { return std::string(kVirtualSinkName) + ".monitor"; }

private:
    ServerConnection &connection_;
    uint32_t module_ = PA_INVALID_INDEX;
};

// Waits until the server lists no sink kVirtualSinkName; false when it
// still does after ServerConnection::kTimeoutMs, or the server fails.
bool virtualOutputGone(ServerConnection &connection);

// Whether the process `owner` (a pid as text) still runs one of Selvane's
// programs.
bool ownerRuns(const std::string &owner);

// Whether `name` can be noted on the sink as it is: the characters sound
// servers use in sink names, nothing that quoting would have to carry.
bool notable(const std::string &name);

} // namespace selvane::listen
