#include "StreamMoves.h"

#include "ServerQueries.h"

#include <map>

namespace selvane::listen {

std::string StreamMoves::moveTo(const std::string &sink, uint32_t keep)
{
    const auto sinks = listSinks(connection_);
    const auto inputs = listSinkInputs(connection_);
    if (!sinks || !inputs)
        return "cannot list the streams that play";
    std::map<uint32_t, std::string> sinkNames;
    for (const SinkSnapshot &each : *sinks)
        sinkNames[each.index] = each.name;
    previousDefault_ = defaultSinkName(connection_);
    if (!setDefaultSink(connection_, sink))
        return "cannot make " + sink + " the default output";
    for (const SinkInputSnapshot &input : *inputs) {
        const auto from = sinkNames.find(input.sink);
        if (input.index == keep || from == sinkNames.end() || from->second == sink)
            continue;
        // A stream that cannot move (it asked not to) keeps playing where it is.
        if (moveSinkInput(connection_, input.index, sink))
            moved_.push_back({input.index, from->second});
    }
    return {};
}

void StreamMoves::restore()
{
    for (const Moved &each : moved_)
        moveSinkInput(connection_, each.input, each.sink);
    moved_.clear();
    if (!previousDefault_.empty())
        setDefaultSink(connection_, previousDefault_);
    previousDefault_.clear();
}

} // namespace selvane::listen
