#include "AudioPath.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>

namespace selvane::listen {
namespace {

constexpr double kRecordFragment = 0.010; // s per fragment of the monitor
constexpr double kPlaybackBuffer = 0.060; // s asked of the playback stream and its output
constexpr int kChunkFrames = 512;         // frames per pitch step of the glide

// The playback stream holds kCushion more than it asks for, against the
// bursts in which the shift hands out its audio and the jitter of a busy
// machine: silence written before the first audio and after a dropout.
// Between two sound cards' clocks it slowly fills or drains, so
// the output is made a little longer or shorter to hold its level.
constexpr double kCushion = 0.040; // s
constexpr double kLevelCheckSeconds = 0.5;
constexpr int kSettlingChecks = 3;        // checks that find the level to keep
constexpr double kLevelTolerance = 0.010; // s of drift left alone
constexpr double kLevelCorrection = 0.2;  // time ratio change per second of drift
constexpr double kLargestCorrection = 0.002;
// After a stall (a loaded machine) the backlog is dropped at once rather
// than kept as delay.
constexpr double kLargestBacklog = 0.100; // s over the settled level

// The audio thread runs ahead of ordinary work when the system allows it
// (a real-time limit for the user, as audio groups have); otherwise it stays
// as it is.
constexpr int kRealTimePriority = 5;

void raisePriority()
{
    sched_param parameters{};
    parameters.sched_priority = kRealTimePriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
}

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

AudioPath::AudioPath(ServerConnection &connection, const pa_sample_spec &sampleFormat,
                     const pa_channel_map &channels, TuningTracker &tracker)
    : connection_(connection), sampleFormat_(sampleFormat), channels_(channels), tracker_(tracker),
      shifter_(static_cast<int>(sampleFormat.rate), sampleFormat.channels), glide_(tracker.targetCents()),
      outputSilence_(sampleFormat.rate)
{
    sampleFormat_.format = PA_SAMPLE_FLOAT32NE;
    output_.reserve(static_cast<size_t>(PitchShifter::kMostFrames) * 4 * sampleFormat_.channels);
    silence_.assign(static_cast<size_t>(kCushion * sampleFormat_.rate) * sampleFormat_.channels, 0.0f);
    shifter_.setPitchRatio(std::exp2(glide_.current() / 1200.0));
    shiftCents_ = glide_.current();
}

AudioPath::~AudioPath() { stop(); }

std::string AudioPath::startRecording(const std::string &source)
{
    ServerConnection::Lock lock(connection_);
    record_ = pa_stream_new(connection_.context(), "Selvane: listening", &sampleFormat_, &channels_);
    if (!record_)
        return "cannot record " + source + ": " + connection_.lastError();
    pa_stream_set_state_callback(record_, onRecordState, this);
    pa_stream_set_read_callback(record_, onReadable, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(kRecordFragment * PA_USEC_PER_SEC), &sampleFormat_));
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
    refill_ = true;
    dropping_ = false;
    playbackTarget_ = -1.0;
    levelChecks_ = 0;
    shifter_.setTimeRatio(1.0);
    timeCorrection_ = 0.0;
    playback_ = pa_stream_new(connection_.context(), "Selvane: A = 432 Hz", &sampleFormat_, &channels_);
    if (!playback_)
        return "cannot play into " + sink + ": " + connection_.lastError();
    pa_stream_set_state_callback(playback_, onPlaybackState, this);
    pa_stream_set_underflow_callback(playback_, onUnderflow, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(
        pa_usec_to_bytes(static_cast<pa_usec_t>(kPlaybackBuffer * PA_USEC_PER_SEC), &sampleFormat_));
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
    return latencyOf(record_) + static_cast<double>(shifter_.latencyFrames()) / sampleFormat_.rate +
           latencyOf(playback_);
}

void AudioPath::onReadable(pa_stream *stream, size_t, void *self)
{
    auto *path = static_cast<AudioPath *>(self);
    if (!path->priorityRaised_) {
        raisePriority();
        path->priorityRaised_ = true;
    }
    const size_t frameBytes = pa_frame_size(&path->sampleFormat_);
    while (pa_stream_readable_size(stream) > 0) {
        const void *data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0)
            return;
        if (data) // no data but a length: a hole in the recording, skipped
            path->pass(static_cast<const float *>(data), static_cast<int>(bytes / frameBytes));
        pa_stream_drop(stream);
    }
    if (path->playback_ && !path->output_.empty() && !path->dropping_ &&
        pa_stream_get_state(path->playback_) == PA_STREAM_READY) {
        if (path->refill_)
            path->fillCushion();
        pa_stream_write(path->playback_, path->output_.data(), path->output_.size() * sizeof(float),
                        nullptr, 0, PA_SEEK_RELATIVE);
        path->outputSilence_.sent(path->output_.data(),
                                  path->output_.size() / path->sampleFormat_.channels,
                                  path->sampleFormat_.channels);
    }
    path->output_.clear();
}

void AudioPath::pass(const float *frames, int count)
{
    const int channels = sampleFormat_.channels;
    tracker_.push(frames, count, channels);
    outputSilence_.heard(frames, static_cast<size_t>(count), channels);
    glide_.setTarget(tracker_.targetCents());
    for (int done = 0; done < count;) {
        const int chunk = std::min(count - done, kChunkFrames);
        const double before = glide_.current();
        if (glide_.advance(static_cast<double>(chunk) / sampleFormat_.rate) != before)
            shifter_.setPitchRatio(std::exp2(glide_.current() / 1200.0));
        shifter_.process(frames + static_cast<size_t>(done) * channels, chunk, output_);
        done += chunk;
    }
    shiftCents_.store(glide_.current(), std::memory_order_relaxed);
    keepPlaybackLevel(count);
}

// The level to keep is the lowest of the first checks once the cushion is
// in, so that a stall at the start is not kept as delay. While a backlog is
// dropped the level is checked on every fragment.
void AudioPath::keepPlaybackLevel(int frames)
{
    framesSinceLevelCheck_ += frames;
    if (!playback_ || refill_ ||
        (!dropping_ && framesSinceLevelCheck_ < kLevelCheckSeconds * sampleFormat_.rate))
        return;
    framesSinceLevelCheck_ = 0;
    const double level = latencyOf(playback_);
    if (levelChecks_ < kSettlingChecks) {
        ++levelChecks_;
        playbackTarget_ = playbackTarget_ < 0.0 ? level : std::min(playbackTarget_, level);
        return;
    }
    const double drift = level - playbackTarget_;
    dropping_ = drift > (dropping_ ? kLevelTolerance : kLargestBacklog);
    const double correction =
        std::abs(drift) < kLevelTolerance
            ? 0.0
            : std::clamp(-drift * kLevelCorrection, -kLargestCorrection, kLargestCorrection);
    if (correction != timeCorrection_)
        shifter_.setTimeRatio(1.0 + correction);
    timeCorrection_ = correction;
}

void AudioPath::fillCushion()
{
    refill_ = false;
    pa_stream_write(playback_, silence_.data(), silence_.size() * sizeof(float), nullptr, 0,
                    PA_SEEK_RELATIVE);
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
    auto *path = static_cast<AudioPath *>(self);
    path->underruns_.fetch_add(1);
    path->refill_ = true;
}

} // namespace selvane::listen
