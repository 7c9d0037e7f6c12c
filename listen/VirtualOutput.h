#pragma once

#include "ServerConnection.h"
#include "ServerQueries.h"

#include <cstdint>
#include <string>

namespace selvane::listen {

constexpr const char *kVirtualSinkName = "selvane_432";
constexpr const char *kVirtualSinkDescription = "Selvane: A = 432 Hz";
// Set on the sink: the id of the process that made it, so that a sink left
// behind by a process that was killed is known as stale at the next start.
constexpr const char *kOwnerProperty = "selvane.listen.pid";

// The virtual output players choose: a null sink whose monitor carries what
// they play. Program thread.
class VirtualOutput {
public:
    explicit VirtualOutput(ServerConnection &connection) : connection_(connection) {}
    ~VirtualOutput() { remove(); }
    VirtualOutput(const VirtualOutput &) = delete;
    VirtualOutput &operator=(const VirtualOutput &) = delete;

    // Removes a stale sink of ours, then makes the sink with the sample
    // format and channels of `like`. Empty on success, else why not.
    std::string create(const SinkSnapshot &like);
    void remove();

    std::string monitorName() const { return std::string(kVirtualSinkName) + ".monitor"; }

private:
    std::string removeStale();

    ServerConnection &connection_;
    uint32_t module_ = PA_INVALID_INDEX;
};

// Whether the process `owner` (a pid as text) still runs one of Selvane's
// programs.
bool ownerRuns(const std::string &owner);

} // namespace selvane::listen
