#include "AudioPath.h"

#include <algorithm>
#include <cmath>

namespace selvane::listen {
namespace {

constexpr double kRecordFragment = 0.010; // s per fragment of the monitor
constexpr double kPlaybackBuffer = 0.060; // s the playback stream holds
constexpr int kChunkFrames = 512;         // frames per pitch step of the glide

// Between two sound cards' clocks the playback buffer slowly fills or
// drains; the output is made a little longer or shorter to hold its level.
constexpr double kLevelCheckSeconds = 0.5;
constexpr int kSettlingChecks = 4;        // checks before the level is taken as the target
constexpr double kLevelTolerance = 0.010; // s of drift left alone
constexpr double kLevelCorrection = 0.2;  // time ratio change per second of drift
constexpr double kLargestCorrection = 0.002;

const pa_stream_flags_t kStreamFlags =
    static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE |
                                   PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);

double latencyOf(pa_stream *stream)
{
    pa_usec_t usec = 0;
    int negative = 0;
    if (!stream || pa_stream_get_latency(stream, &usec, &negative) < 0)
        return 0.0;
    return negative ? 0.0 : static_cast<double>(usec) / PA_USEC_PER_SEC;
}

} // namespace

AudioPath::AudioPath(ServerConnection &connection, const pa_sample_spec &spec,
                     const pa_channel_map &channels, TuningTracker &tracker)
    : connection_(connection), spec_(spec), channels_(channels), tracker_(tracker),
      shifter_(static_cast<int>(spec.rate), spec.channels), glide_(tracker.targetCents())
{
    spec_.format = PA_SAMPLE_FLOAT32NE;
    output_.reserve(static_cast<size_t>(PitchShifter::kMostFrames) * 4 * spec_.channels);
    shifter_.setPitchRatio(std::exp2(glide_.current() / 1200.0));
    shiftCents_ = glide_.current();
}

AudioPath::~AudioPath() { stop(); }

std::string AudioPath::startRecording(const std::string &source)
{
    ServerConnection::Lock lock(connection_);
    record_ = pa_stream_new(connection_.context(), "Selvane: listening", &spec_, &channels_);
    if (!record_)
        return "cannot record " + source + ": " + connection_.lastError();
    pa_stream_set_state_callback(record_, onRecordState, this);
    pa_stream_set_read_callback(record_, onReadable, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(kRecordFragment * PA_USEC_PER_SEC), &spec_));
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
    playbackTarget_ = -1.0;
    levelChecks_ = 0;
    shifter_.setTimeRatio(1.0);
    playback_ = pa_stream_new(connection_.context(), "Selvane: A = 432 Hz", &spec_, &channels_);
    if (!playback_)
        return "cannot play into " + sink + ": " + connection_.lastError();
    pa_stream_set_state_callback(playback_, onPlaybackState, this);
    pa_stream_set_underflow_callback(playback_, onUnderflow, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(kPlaybackBuffer * PA_USEC_PER_SEC), &spec_));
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
    return latencyOf(record_) + static_cast<double>(shifter_.latencyFrames()) / spec_.rate +
           latencyOf(playback_);
}

void AudioPath::onReadable(pa_stream *stream, size_t, void *self)
{
    auto *path = static_cast<AudioPath *>(self);
    const size_t frameBytes = pa_frame_size(&path->spec_);
    while (pa_stream_readable_size(stream) > 0) {
        const void *data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0)
            return;
        if (data) // no data but a length: a hole in the recording, skipped
            path->pass(static_cast<const float *>(data), static_cast<int>(bytes / frameBytes));
        pa_stream_drop(stream);
    }
    if (path->playback_ && !path->output_.empty() &&
        pa_stream_get_state(path->playback_) == PA_STREAM_READY)
        pa_stream_write(path->playback_, path->output_.data(), path->output_.size() * sizeof(float),
                        nullptr, 0, PA_SEEK_RELATIVE);
    path->output_.clear();
}

void AudioPath::pass(const float *frames, int count)
{
    const int channels = spec_.channels;
    tracker_.push(frames, count, channels);
    glide_.setTarget(tracker_.targetCents());
    for (int done = 0; done < count;) {
        const int chunk = std::min(count - done, kChunkFrames);
        const double before = glide_.current();
        if (glide_.advance(static_cast<double>(chunk) / spec_.rate) != before)
            shifter_.setPitchRatio(std::exp2(glide_.current() / 1200.0));
        shifter_.process(frames + static_cast<size_t>(done) * channels, chunk, output_);
        done += chunk;
    }
    shiftCents_.store(glide_.current(), std::memory_order_relaxed);
    keepPlaybackLevel(count);
}

void AudioPath::keepPlaybackLevel(int frames)
{
    framesSinceLevelCheck_ += frames;
    if (!playback_ || framesSinceLevelCheck_ < kLevelCheckSeconds * spec_.rate)
        return;
    framesSinceLevelCheck_ = 0;
    const double level = latencyOf(playback_);
    if (++levelChecks_ == kSettlingChecks)
        playbackTarget_ = level;
    if (playbackTarget_ < 0.0)
        return;
    const double drift = level - playbackTarget_;
    const double correction =
        std::abs(drift) < kLevelTolerance
            ? 0.0
            : std::clamp(-drift * kLevelCorrection, -kLargestCorrection, kLargestCorrection);
    shifter_.setTimeRatio(1.0 + correction);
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

void AudioPath::onUnderflow(pa_stream *, void *self)
{
    static_cast<AudioPath *>(self)->underruns_.fetch_add(1);
}

} // namespace selvane::listen
