#include "AudioPath.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace selvane::listen {
namespace {

constexpr double kRecordFragment = 0.010; // s per fragment of the monitor
constexpr double kPlaybackBuffer = 0.060; // s asked of the playback stream and its output
// The shift's load is averaged over about this long.
constexpr double kLoadSeconds = 2.0;
// A gap in the output within this long of another counts once.
constexpr double kOneDropoutSeconds = 0.5;

const pa_stream_flags_t kStreamFlags =
    static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE |
                                   PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::optional<double> latencyOf(pa_stream *stream)
{
    pa_usec_t usec = 0;
    int negative = 0;
    if (!stream || pa_stream_get_latency(stream, &usec, &negative) < 0)
        return std::nullopt;
    return negative ? 0.0 : static_cast<double>(usec) / PA_USEC_PER_SEC;
}

// Whether the server tells the stream as playing: not while its output is
// suspended, say, when what is written only piles up.
bool playing(pa_stream *stream)
{
    const pa_timing_info *timing = pa_stream_get_timing_info(stream);
    return timing && timing->playing;
}

// The playback level: its latency, while the server tells it as playing.
// After a dry run, until the next timing update, the latency the client
// interpolates stands still and would read as a backlog.
std::optional<double> levelOf(pa_stream *stream)
{
    const pa_timing_info *timing = pa_stream_get_timing_info(stream);
    if (!playing(stream) || timing->read_index_corrupt || timing->write_index_corrupt)
        return std::nullopt;
    return latencyOf(stream);
}

} // namespace

AudioPath::AudioPath(ServerConnection &connection, const pa_sample_spec &sampleFormat,
                     const pa_channel_map &channels, TuningTracker &tracker)
    : connection_(connection), format_(pathFormatFor(sampleFormat, channels)), tracker_(tracker),
      stage_(static_cast<int>(format_.sampleFormat.rate), format_.sampleFormat.channels,
             tracker.targetCents()),
      level_(format_.sampleFormat.rate), budget_(steadySeconds()),
      outputSilence_(format_.sampleFormat.rate)
{
    const size_t channelCount = format_.sampleFormat.channels;
    output_.reserve(static_cast<size_t>(PitchShifter::kMostFrames) * 4 * channelCount);
    silence_.assign(static_cast<size_t>(WakeupJitter::kLargestCushion * format_.sampleFormat.rate) *
                        channelCount,
                    0.0f);
    shiftCents_ = stage_.currentCents();
}

AudioPath::~AudioPath() { stop(); }

std::string AudioPath::startRecording(const std::string &source)
{
    ServerConnection::Lock lock(connection_);
    stopping_ = false;
    record_ = pa_stream_new(connection_.context(), "Selvane: listening", &format_.sampleFormat,
                            &format_.channels);
    if (!record_)
        return "cannot record " + source + ": " + connection_.lastError();
    pa_stream_set_state_callback(record_, onRecordState, this);
    pa_stream_set_read_callback(record_, onReadable, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(
        static_cast<pa_usec_t>(kRecordFragment * PA_USEC_PER_SEC), &format_.sampleFormat));
    if (pa_stream_connect_record(record_, source.c_str(), &attributes, kStreamFlags) < 0 ||
        !connection_.waitFor(
            [this] { return pa_stream_get_state(record_) != PA_STREAM_CREATING; }) ||
        pa_stream_get_state(record_) != PA_STREAM_READY) {
        const std::string reason = connection_.lastError();
        dropStream(record_);
        return "cannot record " + source + ": " + reason;
    }
    return {};
}

std::string AudioPath::startPlayback(const std::string &sink)
{
    ServerConnection::Lock lock(connection_);
    dropStream(playback_);
    playbackLost_ = false;
    level_ = PlaybackLevel(format_.sampleFormat.rate);
    stage_.setTimeRatio(1.0);
    playback_ = pa_stream_new(connection_.context(), "Selvane: A = 432 Hz", &format_.sampleFormat,
                              &format_.channels);
    if (!playback_)
        return "cannot play into " + sink + ": " + connection_.lastError();
    pa_stream_set_state_callback(playback_, onPlaybackState, this);
    pa_stream_set_underflow_callback(playback_, onUnderflow, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(
        static_cast<pa_usec_t>(kPlaybackBuffer * PA_USEC_PER_SEC), &format_.sampleFormat));
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    if (pa_stream_connect_playback(playback_, sink.c_str(), &attributes, kStreamFlags, nullptr,
                                   nullptr) < 0 ||
        !connection_.waitFor(
            [this] { return pa_stream_get_state(playback_) != PA_STREAM_CREATING; }) ||
        pa_stream_get_state(playback_) != PA_STREAM_READY) {
        const std::string reason = connection_.lastError();
        dropStream(playback_);
        return "cannot play into " + sink + ": " + reason;
    }
    return {};
}

void AudioPath::stop()
{
    stopping_ = true; // a callback at work lets go of the Lock after its chunk
    ServerConnection::Lock lock(connection_);
    dropStream(record_);
    dropStream(playback_);
}

void AudioPath::dropStream(pa_stream *&stream)
{
    if (!stream)
        return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

uint32_t AudioPath::playbackIndex()
{
    ServerConnection::Lock lock(connection_);
    return playback_ ? pa_stream_get_index(playback_) : PA_INVALID_INDEX;
}

double AudioPath::latencySeconds()
{
    ServerConnection::Lock lock(connection_);
    return latencyOf(record_).value_or(0.0) +
           static_cast<double>(stage_.latencyFrames()) / format_.sampleFormat.rate +
           latencyOf(playback_).value_or(0.0);
}

DropoutCounts AudioPath::dropouts() const
{
    return {stallDropouts_.load(), lateDropouts_.load(), overloadDropouts_.load()};
}

AudioPathStatus AudioPath::status() const
{
    AudioPathStatus status;
    status.dropouts = dropouts();
    status.lastDropout = static_cast<DropoutCause>(lastDropout_.load());
    status.load = load_.load();
    status.wakeupGapSeconds = wakeupGap_.load();
    status.realTime = priority_.result();
    status.formatNote = format_.note;
    return status;
}

void AudioPath::onReadable(pa_stream *stream, size_t, void *self)
{
    static_cast<AudioPath *>(self)->read(stream);
}

// Audio beyond the input budget is skipped unheard: after a stall the
// newest audio plays at once, and no callback works for long.
void AudioPath::read(pa_stream *stream)
{
    priority_.raiseCallingThread();
    const bool sounding = soundWasGoingOut(); // before this wake-up's audio
    const double now = steadySeconds();
    lastGap_ = jitter_.woke(now);
    lastWakeAt_ = now;
    if (lastGap_ >= WakeupJitter::kStallSeconds)
        lastStallAt_ = now;
    wakeupGap_.store(jitter_.longestGap(), std::memory_order_relaxed);

    const size_t frameBytes = pa_frame_size(&format_.sampleFormat);
    size_t waiting = pa_stream_readable_size(stream);
    // The newest audio within the budget is worked on, the older skipped.
    const double rate = format_.sampleFormat.rate;
    const double allowedBytes = budget_.available(now) * rate * static_cast<double>(frameBytes);
    bool skipped = false;
    double workSeconds = 0.0, audioSeconds = 0.0;
    while (waiting != static_cast<size_t>(-1) && waiting > 0 &&
           !stopping_.load(std::memory_order_relaxed)) {
        const void *data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            break;
        const int frames = static_cast<int>(bytes / frameBytes);
        const double seconds = frames / rate;
        if (static_cast<double>(waiting) > allowedBytes + 0.5 * static_cast<double>(bytes)) {
            skipped = true;
        } else if (data) { // no data but a length: a hole in the recording, skipped
            budget_.spend(seconds);
            const double started = steadySeconds();
            pass(static_cast<const float *>(data), frames);
            workSeconds += steadySeconds() - started;
            audioSeconds += seconds;
        }
        pa_stream_drop(stream);
        waiting = waiting > bytes ? waiting - bytes : 0;
    }
    if (audioSeconds > 0.0) {
        const double weight = std::min(1.0, audioSeconds / kLoadSeconds);
        load_.store(load_.load(std::memory_order_relaxed) * (1.0 - weight) +
                        workSeconds / audioSeconds * weight,
                    std::memory_order_relaxed);
    }
    if (skipped && sounding)
        countDropout(dropoutCause(lastGap_, WakeupJitter::kStallSeconds, load_.load()));
    if (dryCause_ != DropoutCause::None && now - ranDryAt_ < kOneDropoutSeconds)
        countDropout(dryCause_);
    dryCause_ = DropoutCause::None;
    write();
}

void AudioPath::pass(const float *frames, int count)
{
    tracker_.push(frames, count, format_.sampleFormat.channels);
    outputSilence_.heard(frames, static_cast<size_t>(count), format_.sampleFormat.channels);
    stage_.process(frames, count, tracker_.targetCents(), output_);
    shiftCents_.store(stage_.currentCents(), std::memory_order_relaxed);
    if (playback_ && level_.checkDue(count))
        level_.check(levelOf(playback_));
    stage_.setTimeRatio(1.0 + level_.timeCorrection());
}

void AudioPath::write()
{
    const int channels = format_.sampleFormat.channels;
    if (playback_ && !stopping_.load(std::memory_order_relaxed) &&
        pa_stream_get_state(playback_) == PA_STREAM_READY) {
        const int frames = static_cast<int>(output_.size() / channels);
        const PlaybackLevel::Write plan = level_.planWrite(frames, jitter_.cushionSeconds());
        framesSinceSound_ += plan.cushionFrames;
        if (plan.cushionFrames > 0)
            pa_stream_write(playback_, silence_.data(),
                            static_cast<size_t>(plan.cushionFrames) * channels * sizeof(float),
                            nullptr, 0, PA_SEEK_RELATIVE);
        if (plan.dropFrames < frames) {
            const float *kept = output_.data() + static_cast<size_t>(plan.dropFrames) * channels;
            const int keptFrames = frames - plan.dropFrames;
            pa_stream_write(playback_, kept,
                            static_cast<size_t>(keptFrames) * channels * sizeof(float), nullptr, 0,
                            PA_SEEK_RELATIVE);
            if (playing(playback_)) // else it is not heard
                outputSilence_.sent(kept, static_cast<size_t>(keptFrames), channels);
            framesSinceSound_ =
                OutputSilence::audible(kept, static_cast<size_t>(keptFrames), channels)
                    ? 0
                    : framesSinceSound_ + keptFrames;
        }
    }
    output_.clear();
}

void AudioPath::countDropout(DropoutCause cause)
{
    const double now = steadySeconds();
    if (now - lastDropoutAt_ < kOneDropoutSeconds)
        return;
    lastDropoutAt_ = now;
    lastDropout_.store(static_cast<int>(cause));
    switch (cause) {
    case DropoutCause::Stall:
        stallDropouts_.fetch_add(1);
        break;
    case DropoutCause::Overload:
        overloadDropouts_.fetch_add(1);
        break;
    default:
        lateDropouts_.fetch_add(1);
        break;
    }
}

// A gap in silence is not heard, so only a gap in sound counts as a
// dropout: sound went out within the last kOneDropoutSeconds of output
// before it. (A player starting on pipewire-pulse holds back every
// stream's audio for a moment, before any of its own sound has come.)
bool AudioPath::soundWasGoingOut() const
{
    return static_cast<double>(framesSinceSound_) < kOneDropoutSeconds * format_.sampleFormat.rate;
}

void AudioPath::onRecordState(pa_stream *stream, void *self)
{
    auto *path = static_cast<AudioPath *>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        path->recordingLost_ = true;
    path->connection_.wake();
}

void AudioPath::onPlaybackState(pa_stream *stream, void *self)
{
    auto *path = static_cast<AudioPath *>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        path->playbackLost_ = true;
    path->connection_.wake();
}

// The playback ran dry: the next output starts with a cushion again. It is
// a dropout when audio comes on at once; when none comes, the players have
// stopped (a sound server may suspend an idle output and its monitor).
void AudioPath::onUnderflow(pa_stream *, void *self)
{
    auto *path = static_cast<AudioPath *>(self);
    path->level_.ranDry();
    // A stall shows as a long wait for audio, before or at this wake-up.
    const double now = steadySeconds();
    const bool afterStall = now - path->lastStallAt_ < kOneDropoutSeconds;
    const double gap = std::max(afterStall ? path->lastGap_ : 0.0, now - path->lastWakeAt_);
    path->dryCause_ = path->soundWasGoingOut()
                          ? dropoutCause(gap, WakeupJitter::kStallSeconds, path->load_.load())
                          : DropoutCause::None;
    path->ranDryAt_ = now;
}

} // namespace selvane::listen
