#include "ListenSession.h"

#include "AudioPath.h"
#include "ServerConnection.h"
#include "ServerQueries.h"
#include "StreamMoves.h"
#include "TuningTracker.h"
#include "VirtualOutput.h"

namespace selvane::listen {
namespace {

const SinkSnapshot *findSink(const std::vector<SinkSnapshot> &sinks, const std::string &name)
{
    for (const SinkSnapshot &sink : sinks)
        if (sink.name == name)
            return &sink;
    return nullptr;
}

std::string sinkNames(const std::vector<SinkSnapshot> &sinks)
{
    std::string names;
    for (const SinkSnapshot &sink : sinks)
        if (sink.name != kVirtualSinkName)
            names += (names.empty() ? "" : ", ") + sink.name;
    return names.empty() ? "none" : names;
}

} // namespace

// Declared in the order they are made; destroyed backwards, so the streams
// go back before the audio stops and the virtual output goes last.
struct ListenSession::Parts {
    ServerConnection connection;
    std::unique_ptr<VirtualOutput> virtualOutput;
    std::unique_ptr<TuningTracker> tracker;
    std::unique_ptr<AudioPath> audio;
    std::unique_ptr<StreamMoves> moves;
    std::string output;
};

ListenSession::ListenSession(ListenOptions options) : options_(std::move(options)) {}

ListenSession::~ListenSession() { stop(); }

std::string ListenSession::start()
{
    stop();
    parts_ = std::make_unique<Parts>();
    Parts &parts = *parts_;
    std::string error = parts.connection.connect(options_.clientName);
    const auto sinks = error.empty() ? listSinks(parts.connection) : std::nullopt;
    if (error.empty() && !sinks)
        error = "cannot list the outputs: " + parts.connection.lastError();
    parts.output = options_.output.empty() && error.empty() ? defaultSinkName(parts.connection)
                                                            : options_.output;
    const SinkSnapshot *output = sinks ? findSink(*sinks, parts.output) : nullptr;
    if (error.empty() && parts.output == kVirtualSinkName)
        error = std::string("cannot play into its own output ") + kVirtualSinkName;
    else if (error.empty() && !output)
        error = (parts.output.empty() ? std::string("the sound server has no output")
                                      : "no output named " + parts.output) +
                " (outputs: " + sinkNames(*sinks) + ")";
    if (error.empty()) {
        parts.virtualOutput = std::make_unique<VirtualOutput>(parts.connection);
        error = parts.virtualOutput->create(*output);
    }
    if (error.empty()) {
        const uint32_t rate = pathFormatFor(output->sampleFormat, output->channels).sampleFormat.rate;
        parts.tracker = std::make_unique<TuningTracker>(rate, options_.targetA4,
                                                        options_.fixedSourceA4);
        parts.audio = std::make_unique<AudioPath>(parts.connection, output->sampleFormat, output->channels,
                                                  *parts.tracker);
        error = parts.audio->startPlayback(parts.output);
    }
    if (error.empty())
        error = parts.audio->startRecording(parts.virtualOutput->monitorName());
    if (error.empty() && options_.moveStreams) {
        parts.moves = std::make_unique<StreamMoves>(parts.connection);
        error = parts.moves->moveTo(kVirtualSinkName, parts.audio->playbackIndex());
    }
    if (!error.empty())
        stop();
    return error;
}

ListenSession::Event ListenSession::poll()
{
    if (!parts_)
        return {true, "not listening"};
    Parts &parts = *parts_;
    bool alive = false;
    {
        ServerConnection::Lock lock(parts.connection);
        alive = parts.connection.alive();
    }
    if (!alive) {
        stop();
        return {true, "the sound server went away"};
    }
    if (parts.audio->recordingLost()) {
        stop();
        return {true, std::string("the output ") + kVirtualSinkName + " went away"};
    }
    if (!parts.audio->playbackLost())
        return {};
    const std::string lost = parts.output;
    if (std::string error = followOutput(); !error.empty()) {
        stop();
        return {true, "the output " + lost + " went away, and " + error};
    }
    return {false, "the output " + lost + " went away; playing into " + parts.output + " now"};
}

// The default output, unless it is the virtual one (it is after --move);
// then the first other output.
std::string ListenSession::followOutput()
{
    Parts &parts = *parts_;
    const auto sinks = listSinks(parts.connection);
    if (!sinks)
        return "the outputs cannot be listed";
    std::string next = defaultSinkName(parts.connection);
    if (next == kVirtualSinkName || !findSink(*sinks, next)) {
        next.clear();
        for (const SinkSnapshot &sink : *sinks)
            if (sink.name != kVirtualSinkName && next.empty())
                next = sink.name;
    }
    if (next.empty())
        return "no other output is left";
    if (std::string error = parts.audio->startPlayback(next); !error.empty())
        return error;
    parts.output = next;
    return {};
}

ListenStatus ListenSession::status()
{
    ListenStatus status;
    if (!parts_ || !parts_->audio)
        return status;
    const TuningTracker::Reading reading = parts_->tracker->reading();
    status.sourceA4 = reading.sourceA4;
    status.measured = reading.measured;
    status.fixed = reading.fixed;
    status.shiftCents = parts_->audio->shiftCents();
    status.latencySeconds = parts_->audio->latencySeconds();
    const AudioPathStatus path = parts_->audio->status();
    status.underruns = path.dropouts.total();
    status.lastDropout = path.lastDropout;
    status.realTime = path.realTime.raised;
    status.formatNote = path.formatNote;
    status.output = parts_->output;
    return status;
}

void ListenSession::stop()
{
    if (!parts_)
        return;
    // Streams back first, while their sinks are all there; then the audio
    // stops, and the virtual output goes (the server moves whatever still
    // plays into it to the default output).
    parts_->moves.reset();
    parts_->audio.reset();
    parts_->tracker.reset();
    parts_->virtualOutput.reset();
    parts_.reset();
}

} // namespace selvane::listen
