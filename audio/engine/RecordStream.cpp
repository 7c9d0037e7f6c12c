#include "RecordStream.h"

#include "AudioFormat.h"

namespace selvane::engine {
namespace {

// Fragments of 50 ms: a level reading lags the sound by no more than that,
// and the sound server thread wakes only 20 times a second.
constexpr pa_usec_t kFragmentUsec = 50 * PA_USEC_PER_MSEC;

} // namespace

RecordStream::RecordStream(PulseConnection &connection, RecordingBuffer &buffer)
    : connection_(connection), buffer_(buffer), lastAudio_(pa_rtclock_now())
{
}

EngineError RecordStream::open(PulseConnection &connection, const std::string &source,
                               uint32_t rate, RecordingBuffer &buffer,
                               std::unique_ptr<RecordStream> &stream)
{
    const pa_sample_spec sampleSpec{PA_SAMPLE_S16NE, rate, 1};
    if (!pa_sample_spec_valid(&sampleSpec))
        return ENGINE_ERROR_FORMAT;

    std::unique_ptr<RecordStream> opened(new RecordStream(connection, buffer));
    PulseConnection::Lock lock(connection);
    if (!connection.context())
        return ENGINE_ERROR_SERVER;
    opened->stream_ = pa_stream_new(connection.context(), "Selvane recording", &sampleSpec, nullptr);
    if (!opened->stream_)
        return connection.lastServerError();
    pa_stream_set_state_callback(opened->stream_, onState, opened.get());
    pa_stream_set_read_callback(opened->stream_, onRead, opened.get());

    pa_buffer_attr attr;
    attr.maxlength = UINT32_MAX;
    attr.tlength = attr.prebuf = attr.minreq = UINT32_MAX; // playback only
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFragmentUsec, &sampleSpec));
    // DONT_MOVE: the user chose this device; when it goes away the recording
    // ends rather than silently continuing from another one.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(opened->stream_, source.c_str(), &attr, flags) < 0)
        return connection.lastServerError();

    stream = std::move(opened);
    return ENGINE_OK;
}

std::string RecordStream::endText()
{
    PulseConnection::Lock lock(connection_);
    return endText_;
}

pa_usec_t RecordStream::silentFor() const
{
    const pa_usec_t now = pa_rtclock_now();
    const pa_usec_t last = lastAudio_.load(std::memory_order_relaxed);
    return now > last ? now - last : 0;
}

RecordStream::~RecordStream()
{
    if (!stream_)
        return;
    PulseConnection::Lock lock(connection_);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    if (pa_stream_get_state(stream_) == PA_STREAM_CREATING) {
        // The server has not answered the request yet, and a stream it has
        // not answered for cannot be disconnected: releasing it now would
        // leave the server recording for nobody until the connection ends.
        // It is disconnected once the server has set it up instead, and
        // released once it has ended; the buffer is no longer written.
        pa_stream_set_state_callback(stream_, onStateAfterClose, nullptr);
        return;
    }
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    if (pa_stream_get_state(stream_) == PA_STREAM_READY)
        pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
}

// A stream closed while the server was still setting it up: it owns the
// reference the RecordStream held.
void RecordStream::onStateAfterClose(pa_stream *stream, void *)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        // Refused only when the connection is going, which ends the stream too.
        pa_stream_disconnect(stream);
    } else if (!PA_STREAM_IS_GOOD(state)) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
    }
}

void RecordStream::onRead(pa_stream *stream, size_t, void *self)
{
    auto *recording = static_cast<RecordStream *>(self);
    const void *data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &bytes) < 0) {
            recording->ended_.store(true, std::memory_order_release);
            return;
        }
        if (bytes == 0)
            return;
        // A hole (data lost inside the server) has no samples to keep.
        if (data) {
            recording->buffer_.write(static_cast<const int16_t *>(data), bytes / kBytesPerSample);
            recording->lastAudio_.store(pa_rtclock_now(), std::memory_order_relaxed);
        }
        pa_stream_drop(stream);
    }
}

void RecordStream::onState(pa_stream *stream, void *self)
{
    auto *recording = static_cast<RecordStream *>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED)
        recording->endText_ = pa_strerror(pa_context_errno(pa_stream_get_context(stream)));
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        recording->ended_.store(true, std::memory_order_release);
}

} // namespace selvane::engine
