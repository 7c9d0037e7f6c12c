#include "VirtualOutput.h"

#include <unistd.h>

#include <fstream>

namespace selvane::listen {

bool ownerRuns(const std::string &owner)
{
    if (owner.empty() || owner.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // The command name, not just the id: ids are used again once a process ends.
    std::ifstream comm("/proc/" + owner + "/comm");
    std::string name;
    return std::getline(comm, name) && name.rfind("selvane", 0) == 0;
}

std::string VirtualOutput::removeStale()
{
    const auto sinks = listSinks(connection_, kOwnerProperty);
    if (!sinks)
        return connection_.alive() ? "cannot list the outputs" : "the sound server went away";
    for (const SinkSnapshot &sink : *sinks) {
        if (sink.name != kVirtualSinkName)
            continue;
        if (sink.owner.empty())
            return std::string("an output named ") + kVirtualSinkName +
                   " exists that Selvane did not make";
        if (ownerRuns(sink.owner))
            return "Selvane already listens at 432 Hz (process " + sink.owner + ")";
        if (!unloadModule(connection_, sink.ownerModule))
            return std::string("cannot remove the stale output ") + kVirtualSinkName;
    }
    return {};
}

std::string VirtualOutput::create(const SinkSnapshot &like)
{
    if (std::string error = removeStale(); !error.empty())
        return error;
    char channelMap[PA_CHANNEL_MAP_SNPRINT_MAX];
    pa_channel_map_snprint(channelMap, sizeof channelMap, &like.channels);
    const std::string arguments =
        std::string("sink_name=") + kVirtualSinkName + " rate=" + std::to_string(like.sampleFormat.rate) +
        " channels=" + std::to_string(like.sampleFormat.channels) + " channel_map=" + channelMap +
        " sink_properties=\"device.description='" + kVirtualSinkDescription + "' " +
        kOwnerProperty + "=" + std::to_string(getpid()) + "\"";
    module_ = loadModule(connection_, "module-null-sink", arguments);
    if (module_ == PA_INVALID_INDEX)
        return std::string("cannot make the output ") + kVirtualSinkName + ": " + [this] {
            ServerConnection::Lock lock(connection_);
            return connection_.lastError();
        }();
    return {};
}

void VirtualOutput::remove()
{
    if (module_ != PA_INVALID_INDEX)
        unloadModule(connection_, module_);
    module_ = PA_INVALID_INDEX;
}

} // namespace selvane::listen
