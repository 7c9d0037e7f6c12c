#include "LeftBehind.h"

#include "ServerQueries.h"
#include "StreamMoves.h"
#include "VirtualOutput.h"

#include <unistd.h>

#include <algorithm>

namespace selvane::listen {
namespace {

std::string mark(const SinkSnapshot &sink, const char *key)
{
    const auto found = sink.marks.find(key);
    return found == sink.marks.end() ? std::string() : found->second;
}

bool listed(const std::vector<SinkSnapshot> &sinks, const std::string &name)
{
    return std::any_of(sinks.begin(), sinks.end(),
                       [&](const SinkSnapshot &sink) { return sink.name == name; });
}

ListenFailure serverFailed(ServerConnection &connection, const std::string &what)
{
    ServerConnection::Lock lock(connection);
    return {ListenFailureReason::ServerFailed, what + ": " + connection.lastError()};
}

// The streams noted as moved that still play on `stale` go back, where
// their outputs are still there; how many did.
int moveStreamsBack(ServerConnection &connection, const SinkSnapshot &stale,
                    const std::vector<SinkSnapshot> &sinks)
{
    const auto inputs = listSinkInputs(connection);
    if (!inputs)
        return 0;
    int moved = 0;
    for (const MovedStream &stream : parseMoved(mark(stale, kMovedProperty))) {
        const bool onStale = std::any_of(inputs->begin(), inputs->end(), [&](const auto &input) {
            return input.index == stream.input && input.sink == stale.index;
        });
        if (onStale && listed(sinks, stream.sink) &&
            moveSinkInput(connection, stream.input, stream.sink))
            ++moved;
    }
    return moved;
}

} // namespace

std::variant<std::string, ListenFailure> putBackLeftBehind(ServerConnection &connection)
{
    const auto sinks = listSinks(connection);
    if (!sinks)
        return serverFailed(connection, "cannot list the outputs");
    const auto stale = std::find_if(sinks->begin(), sinks->end(), [](const SinkSnapshot &sink) {
        return sink.name == kVirtualSinkName;
    });
    if (stale == sinks->end())
        return std::string();
    const std::string owner = mark(*stale, kOwnerProperty);
    if (owner.empty())
        return ListenFailure{ListenFailureReason::OutputTaken,
                             std::string("an output named ") + kVirtualSinkName +
                                 " exists that Selvane did not make"};
    // This process's own, of a session that has just stopped: on its way
    // out, and put back as that session stopped.
    const bool ours = owner == std::to_string(getpid());
    if (ours && virtualOutputGone(connection))
        return std::string();
    if (!ours && ownerRuns(owner))
        return ListenFailure{ListenFailureReason::AlreadyListening,
                             "Selvane already listens at 432 Hz (process " + owner + ")"};

    // The streams first: those moved onto the default follow it when it
    // changes. Then the default, before the sink goes: unloading it would
    // make the server pick another one.
    const int streamsBack = moveStreamsBack(connection, *stale, *sinks);
    const std::string previous = mark(*stale, kPreviousDefaultProperty);
    const bool defaultBack = defaultSinkName(connection) == kVirtualSinkName && !previous.empty() &&
                             previous != kVirtualSinkName && listed(*sinks, previous) &&
                             setDefaultSink(connection, previous);
    if (!unloadModule(connection, stale->ownerModule) || !virtualOutputGone(connection))
        return serverFailed(connection,
                            std::string("cannot remove the output ") + kVirtualSinkName +
                                " an earlier run left behind");

    std::string note = std::string("an earlier run ended without cleaning up: its output ") +
                       kVirtualSinkName + " is removed";
    if (defaultBack)
        note += ", " + previous + " is the default output again";
    if (streamsBack > 0)
        note += ", " + std::to_string(streamsBack) +
                (streamsBack == 1 ? " stream is back on its output" : " streams are back on their outputs");
    return note;
}

} // namespace selvane::listen
