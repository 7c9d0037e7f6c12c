/*
 * Notes which sink each playing stream is on, moves the streams and the default output to one
 * sink, and moves them back. plan takes a snapshot, and moveTo applies it. moveTo keeps in moved_
 * only the moves the server accepted. restore repeats the moves back until forgetWhatIsBack finds
 * nothing left to do. movedText and parseMoved turn the moved list into the text noted on a sink
 * and back again.
 */
#include "StreamMoves.h"

#include "ServerQueries.h"

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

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
        // A word is kept only when it is digits, then a colon, then a non-empty name. "12:out"
        // passes; ":out", "12:", "x2:out" and "12" are skipped.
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
    // There is a default to put back only when one was known before; with an empty name, restore
    // leaves the default alone.
    defaultChanged_ = !plan_.previousDefault.empty();
    for (const MovedStream &stream : plan_.streams)
        if (stream.sink != sink && moveSinkInput(connection_, stream.input, sink))
            moved_.push_back(stream);
    return std::nullopt;
}

// Put back, then looked at: the server may refuse a move for a moment, or
// carry it out after it has answered (PipeWire does). What is not back yet
// is asked for again while the stop waits; a stream that has gone, or whose
// output has, is left as it is.
void StreamMoves::restore()
{
    const auto pause = std::chrono::milliseconds(10);
    // The first round always runs. Later rounds run only while the connection is patient, each
    // after a 10 ms pause.
    for (bool first = true; !moved_.empty() || defaultChanged_; first = false) {
        if (!first && !connection_.patient())
            break;
        if (!first)
            std::this_thread::sleep_for(pause);
        for (const MovedStream &stream : moved_)
            moveSinkInput(connection_, stream.input, stream.sink);
        if (defaultChanged_)
            setDefaultSink(connection_, plan_.previousDefault);
        // When the server cannot list sinks or streams, nothing can be checked, so no further
        // round is tried.
        if (!forgetWhatIsBack())
            break;
    }
    // Whatever is still not back is dropped, so a second restore, such as the destructor's after
    // an explicit call, does nothing.
    moved_.clear();
    defaultChanged_ = false;
}

bool StreamMoves::forgetWhatIsBack()
{
    const auto sinks = listSinks(connection_);
    const auto inputs = listSinkInputs(connection_);
    if (!sinks || !inputs)
        return false;
    std::map<std::string, uint32_t> sinkIndex;
    for (const SinkSnapshot &each : *sinks)
        sinkIndex[each.name] = each.index;
    std::map<uint32_t, uint32_t> playsOn;
    for (const SinkInputSnapshot &input : *inputs)
        playsOn[input.index] = input.sink;
    // A move is forgotten when its sink or its stream is no longer listed, or when the stream
    // plays on that sink's index again.
    std::erase_if(moved_, [&](const MovedStream &stream) {
        const auto sink = sinkIndex.find(stream.sink);
        const auto input = playsOn.find(stream.input);
        return sink == sinkIndex.end() || input == playsOn.end() || input->second == sink->second;
    });
    // The default is dropped the same way, once the old default sink is gone or is the default
    // again.
    if (defaultChanged_ && (!sinkIndex.contains(plan_.previousDefault) ||
                            defaultSinkName(connection_) == plan_.previousDefault))
        defaultChanged_ = false;
    return true;
}

} // namespace selvane::listen
