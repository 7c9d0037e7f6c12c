#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "EngineErrors.h"
#include "PulseConnection.h"
#include "RecordingBuffer.h"

namespace selvane::engine {

// A 16-bit mono recording stream from one source of the sound server. The
// sound server thread copies each arriving fragment into the buffer; nothing
// calls back into the program. The buffer must outlive the stream.
class RecordStream {
public:
    // Program thread: asks the server for the stream and returns without
    // waiting; audio flows once the server has set it up, and a server that
    // refuses ends it (ended()). Sets `stream` and returns ENGINE_OK, or
    // returns why the request could not be made.
    [[nodiscard]]
    static EngineError open(PulseConnection &connection, const std::string &source, uint32_t rate,
                            RecordingBuffer &buffer, std::unique_ptr<RecordStream> &stream);

    // Program thread: disconnects; no callback runs after it returns.
    ~RecordStream();
    RecordStream(const RecordStream &) = delete;
    RecordStream &operator=(const RecordStream &) = delete;

    // Any thread: the stream ended on its own (the source or the server went
    // away, the server refused it, or a read failed); no more audio arrives.
    bool ended() const { return ended_.load(std::memory_order_acquire); }
    // Program thread: the server's own words for why the stream ended, if any.
    std::string endText();
    // Any thread: microseconds since audio last arrived (since the request,
    // before any did).
    pa_usec_t silentFor() const;

private:
    RecordStream(PulseConnection &connection, RecordingBuffer &buffer);

    static void onRead(pa_stream *stream, size_t bytes, void *self);   // sound server thread
    static void onState(pa_stream *stream, void *self);                // sound server thread

    PulseConnection &connection_;
    RecordingBuffer &buffer_;
    pa_stream *stream_ = nullptr;
    std::atomic<bool> ended_{false};
    std::atomic<pa_usec_t> lastAudio_;
    std::string endText_; // under the main loop's lock
};

} // namespace selvane::engine
