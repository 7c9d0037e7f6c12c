/*
 * Makes and removes the null sink that players are moved to. It notes on the sink its owner's pid
 * and what --move changed. create loads module-null-sink with the format of another sink and the
 * notes as sink_properties. remove unloads that module and, during a stop, waits until the sink
 * leaves the list, so that the name is free again. ownerRuns tells whether the process named in
 * such notes still runs, and notable which names can go into them unquoted.
 */
#include "VirtualOutput.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <thread>

namespace selvane::listen {

bool ownerRuns(const std::string &owner)
{
    // Only an all-digit id is looked up, so the text names nothing but a process entry under
    // /proc.
    if (owner.empty() || owner.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // The command name, not just the id: ids are used again once a process ends.
    std::ifstream comm("/proc/" + owner + "/comm");
    std::string name;
    // The command name must start with "selvane". A missing /proc entry makes getline fail, which
    // gives false.
    return std::getline(comm, name) && name.rfind("selvane", 0) == 0;
}

bool notable(const std::string &name)
{
    // Empty names, and names with blanks, quotes or '=', are refused, since they would break the
    // unquoted property list built in notes.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

namespace {

// The properties noted on the sink, in the server's property list syntax.
std::string notes(const MovePlan *moves)
{
    // The description is single-quoted because it holds blanks.
    std::string text = std::string("device.description='") + kVirtualSinkDescription + "' " +
                       kOwnerProperty + "=" + std::to_string(getpid());
    if (!moves)
        return text;
    // A name that cannot be written unquoted is left out rather than noted in a broken form.
    if (notable(moves->previousDefault))
        text += std::string(" ") + kPreviousDefaultProperty + "=" + moves->previousDefault;
    std::vector<MovedStream> streams;
    std::copy_if(moves->streams.begin(), moves->streams.end(), std::back_inserter(streams),
                 [](const MovedStream &stream) { return notable(stream.sink); });
    if (!streams.empty())
        text += std::string(" ") + kMovedProperty + "='" + movedText(streams) + "'";
    return text;
}

} // namespace

ListenOutcome VirtualOutput::create(const SinkSnapshot &like, const MovePlan *moves)
{
    char channelMap[PA_CHANNEL_MAP_SNPRINT_MAX];
    // The map is printed in the server's text form, such as front-left,front-right for stereo, so
    // the new sink lays out channels like `like`.
    pa_channel_map_snprint(channelMap, sizeof channelMap, &like.channels);
    const std::string arguments = std::string("sink_name=") + kVirtualSinkName +
                                  " rate=" + std::to_string(like.sampleFormat.rate) +
                                  " channels=" + std::to_string(like.sampleFormat.channels) +
                                  " channel_map=" + channelMap + " sink_properties=\"" +
                                  notes(moves) + "\"";
    module_ = loadModule(connection_, "module-null-sink", arguments);
    if (module_ == PA_INVALID_INDEX) {
        // The connection's lock is held while its last error is read.
        ServerConnection::Lock lock(connection_);
        return ListenFailure{ListenFailureReason::ServerFailed,
                             std::string("cannot make the output ") + kVirtualSinkName + ": " +
                                 connection_.lastError()};
    }
    return std::nullopt;
}

void VirtualOutput::remove()
{
    // The sink is waited for only when the unload was accepted and the connection is patient;
    // otherwise only the unload is asked for.
    if (module_ != PA_INVALID_INDEX && unloadModule(connection_, module_) && connection_.patient())
        virtualOutputGone(connection_);
    // Reset in every case, so the destructor's remove after an explicit one does nothing.
    module_ = PA_INVALID_INDEX;
}

// The server unloads a module some time after it has said it will: until
// the sink is gone a new one of that name would get another name.
bool virtualOutputGone(ServerConnection &connection)
{
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(ServerConnection::kTimeoutMs);
    // Polls the sink list every 10 ms, for up to kTimeoutMs.
    while (std::chrono::steady_clock::now() < end) {
        const auto sinks = listSinks(connection);
        if (!sinks)
            return false;
        if (std::none_of(sinks->begin(), sinks->end(),
                         [](const SinkSnapshot &sink) { return sink.name == kVirtualSinkName; }))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace selvane::listen
