/*
 * Builds, watches and tears down one listening session, all held in a Parts object. start discards
 * any earlier session and runs startParts. startParts connects, puts back a killed run's
 * leftovers, picks and checks the real output, then makes the virtual output, the tuning tracker
 * and the audio path, and finally moves streams. Any failure is followed by stop, so nothing stays
 * behind. poll ends the session when the server or the recording goes, and switches playback to
 * another output when only the real output goes; stop resets the parts in a fixed order.
 */
#include "ListenSession.h"

#include "AudioPath.h"
#include "LeftBehind.h"
#include "ServerConnection.h"
#include "ServerQueries.h"
#include "StreamMoves.h"
#include "TuningTracker.h"
#include "VirtualOutput.h"

namespace selvane::listen {
namespace {

// Returns the first sink of that name, or nullptr; the pointer points into `sinks` and is valid
// only while that vector lives.
const SinkSnapshot *findSink(const std::vector<SinkSnapshot> &sinks, const std::string &name)
{
    for (const SinkSnapshot &sink : sinks)
        if (sink.name == name)
            return &sink;
    return nullptr;
}

// Comma-separated names of every sink but the virtual one, for error messages; "none" when no
// other sink is listed.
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

ListenStartOutcome ListenSession::start()
{
    // A second start first discards the running session, so only one set of parts exists at a
    // time.
    stop();
    parts_ = std::make_unique<Parts>();
    auto outcome = startParts();
    if (!std::holds_alternative<ListenFailure>(outcome))
        return outcome;
    // Undoes whatever startParts had made before it failed. A set giveUp flag then turns any
    // failure into Stopped, since the failing wait was most likely the one cut short.
    stop();
    if (options_.giveUp && *options_.giveUp) // whatever failed, it was given up
        return ListenFailure{ListenFailureReason::Stopped, "stopped before listening started"};
    return outcome;
}

ListenStartOutcome ListenSession::startParts()
{
    Parts &parts = *parts_;
    // Set before connect so that even the connection's first waits can be abandoned.
    parts.connection.giveUpWhen(options_.giveUp);
    if (auto failure = parts.connection.connect(options_.clientName))
        return *failure;
    // Must come before the default sink is read below, or the default could still name a left-over
    // virtual output.
    auto putBack = putBackLeftBehind(parts.connection);
    if (auto *failure = std::get_if<ListenFailure>(&putBack))
        return *failure;
    const auto sinks = listSinks(parts.connection);
    if (!sinks) {
        // lastError is read under the connection's Lock, as in the other failure paths that report
        // it.
        ServerConnection::Lock lock(parts.connection);
        return ListenFailure{ListenFailureReason::ServerFailed,
                             "cannot list the outputs: " + parts.connection.lastError()};
    }
    // An empty default name finds no sink, which yields the "the sound server has no output"
    // message below.
    parts.output = options_.output.empty() ? defaultSinkName(parts.connection) : options_.output;
    const SinkSnapshot *output = findSink(*sinks, parts.output);
    // Checked before the null test: the virtual sink is not listed at this point, so asking for it
    // would otherwise be reported only as NoOutput.
    if (parts.output == kVirtualSinkName)
        return ListenFailure{ListenFailureReason::OwnOutput,
                             std::string("cannot play into its own output ") + kVirtualSinkName};
    if (!output)
        return ListenFailure{ListenFailureReason::NoOutput,
                             (parts.output.empty() ? std::string("the sound server has no output")
                                                   : "no output named " + parts.output) +
                                 " (outputs: " + sinkNames(*sinks) + ")"};
    std::optional<MovePlan> moves;
    // The plan is taken only with moveStreams; an empty plan means the streams could not be
    // listed.
    if (options_.moveStreams && !(moves = StreamMoves::plan(parts.connection)))
        return ListenFailure{ListenFailureReason::ServerFailed, "cannot list the streams that play"};

    parts.virtualOutput = std::make_unique<VirtualOutput>(parts.connection);
    if (auto failure = parts.virtualOutput->create(*output, moves ? &*moves : nullptr))
        return *failure;
    // The tracker measures at the rate the path will work in, derived from the real output's
    // format the same way AudioPath derives its own.
    const uint32_t rate = pathFormatFor(output->sampleFormat, output->channels).sampleFormat.rate;
    parts.tracker = std::make_unique<TuningTracker>(rate, options_.targetA4, options_.fixedSourceA4);
    parts.audio = std::make_unique<AudioPath>(parts.connection, output->sampleFormat,
                                              output->channels, *parts.tracker);
    if (std::string error = parts.audio->startPlayback(parts.output); !error.empty())
        return ListenFailure{ListenFailureReason::StreamFailed, error};
    // Recording takes the virtual output's monitor, so it can only start once create has
    // succeeded.
    if (std::string error = parts.audio->startRecording(parts.virtualOutput->monitorName());
        !error.empty())
        return ListenFailure{ListenFailureReason::StreamFailed, error};
    // Streams move onto the virtual output only after its audio is already recorded and played
    // into the real output.
    if (moves) {
        parts.moves = std::make_unique<StreamMoves>(parts.connection, std::move(*moves));
        if (auto failure = parts.moves->moveTo(kVirtualSinkName))
            return *failure;
    }
    // Every failure of putBack has returned above, so it holds its sentence here.
    return ListenStart{std::get<std::string>(putBack)};
}

ListenSession::Event ListenSession::poll()
{
    if (!parts_)
        return {true, "not listening"};
    Parts &parts = *parts_;
    bool alive = false;
    {
        // alive is read under the connection's Lock.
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
    // Copied because a successful followOutput overwrites parts.output with the new name.
    const std::string lost = parts.output;
    if (auto failure = followOutput()) {
        stop();
        return {true, "the output " + lost + " went away, and " + failure->detail};
    }
    return {false, "the output " + lost + " went away; playing into " + parts.output + " now"};
}

// The default output, unless it is the virtual one (it is after --move);
// then the first other output.
ListenOutcome ListenSession::followOutput()
{
    // For example, with the default at selvane_432 and sinks selvane_432, hw1, hw2, playback moves
    // to hw1. parts.output changes only once startPlayback has succeeded.
    Parts &parts = *parts_;
    const auto sinks = listSinks(parts.connection);
    if (!sinks)
        return ListenFailure{ListenFailureReason::ServerFailed, "the outputs cannot be listed"};
    std::string next = defaultSinkName(parts.connection);
    // Also taken when the default names a sink that is no longer listed.
    if (next == kVirtualSinkName || !findSink(*sinks, next)) {
        next.clear();
        for (const SinkSnapshot &sink : *sinks)
            if (sink.name != kVirtualSinkName && next.empty())
                next = sink.name;
    }
    if (next.empty())
        return ListenFailure{ListenFailureReason::NoOutput, "no other output is left"};
    if (std::string error = parts.audio->startPlayback(next); !error.empty())
        return ListenFailure{ListenFailureReason::StreamFailed, error};
    parts.output = next;
    return std::nullopt;
}

ListenStatus ListenSession::status()
{
    ListenStatus status;
    // Without a session or an audio path, every field keeps its default: zeros, false and empty
    // strings.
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
    status.realTimeHow = path.realTime.how;
    status.formatNote = path.formatNote;
    status.output = parts_->output;
    status.outputSilent =
        parts_->audio->outputSilence().silentWhileSoundComesIn(OutputSilence::Clock::now());
    return status;
}

void ListenSession::stop()
{
    // Makes repeated calls harmless, such as the destructor after an earlier stop or a failed
    // start.
    if (!parts_)
        return;
    // Streams back first, while their sinks are all there, and seen back;
    // then the audio stops, and the virtual output goes (the server moves
    // whatever still plays into it to the default output). Each is waited
    // for while the server answers; a hung server carries out what was
    // asked once it goes on, and the stop ends soon after
    // ServerConnection::kHungMs.
    parts_->connection.beginStop();
    parts_->moves.reset();
    parts_->audio.reset();
    parts_->tracker.reset();
    parts_->virtualOutput.reset();
    // The connection goes last, with Parts, after every part that uses it.
    parts_.reset();
}

} // namespace selvane::listen
