#include "StreamMoves.h"

#include "ServerQueries.h"

#include <map>
#include <sstream>

namespace selvane::listen {

std::string movedText(const std::vector<MovedStream> &streams)
{
    std::string text;
    for (const MovedStream &stream : streams)
        text += (text.empty() ? "" : " ") + std::to_string(stream.input) + ":" + stream.sink;
    return text;
}

std::vector<MovedStream> parseMoved(const std::string &text)
{
    std::vector<MovedStream> streams;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const size_t colon = word.find(':');
        if (colon == 0 || colon == std::string::npos || colon + 1 == word.size() ||
            word.find_first_not_of("0123456789") != colon)
            continue; // not ours to act on
        try {
            streams.push_back({static_cast<uint32_t>(std::stoul(word.substr(0, colon))),
                               word.substr(colon + 1)});
        } catch (const std::out_of_range &) {
        }
    }
    return streams;
}

std::optional<MovePlan> StreamMoves::plan(ServerConnection &connection)
{
    const auto sinks = listSinks(connection);
    const auto inputs = listSinkInputs(connection);
    if (!sinks || !inputs)
        return std::nullopt;
    std::map<uint32_t, std::string> sinkNames;
    for (const SinkSnapshot &each : *sinks)
        sinkNames[each.index] = each.name;
    MovePlan plan{defaultSinkName(connection), {}};
    for (const SinkInputSnapshot &input : *inputs)
        if (const auto from = sinkNames.find(input.sink); from != sinkNames.end())
            plan.streams.push_back({input.index, from->second});
    return plan;
}

ListenOutcome StreamMoves::moveTo(const std::string &sink)
{
    if (!setDefaultSink(connection_, sink))
        return ListenFailure{ListenFailureReason::ServerFailed,
                             "cannot make " + sink + " the default output"};
    defaultChanged_ = true;
    for (const MovedStream &stream : plan_.streams)
        if (stream.sink != sink && moveSinkInput(connection_, stream.input, sink))
            moved_.push_back(stream);
    return std::nullopt;
}

void StreamMoves::restore()
{
    for (const MovedStream &stream : moved_)
        sendMoveSinkInput(connection_, stream.input, stream.sink);
    moved_.clear();
    if (defaultChanged_ && !plan_.previousDefault.empty())
        sendDefaultSink(connection_, plan_.previousDefault);
    defaultChanged_ = false;
}

} // namespace selvane::listen
