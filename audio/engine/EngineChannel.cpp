/*
 * Runs the single recording channel. start checks the open device and the format, then opens a
 * RecordStream that writes into a fresh RecordingChannel's buffer, and hands out a new handle.
 * Every other channel call goes through channelOf, which accepts only the current handle and turns
 * an ended stream into a device or server error. closeChannel must drop the stream before the
 * channel it writes into.
 */
#include "AudioFormat.h"
#include "Engine.h"
#include "LastError.h"

namespace selvane::engine {
namespace {

// Handles count up from here; 0 and ENGINE_DATA_FAILED are never handed out.
constexpr uint32_t kFirstHandle = 0x5E1A0001;
// A recording that got no audio for this long while the server does not
// answer is stalled. Some sources deliver in 2-second blocks, so a pause in
// the audio alone says nothing.
constexpr pa_usec_t kStallUsec = PA_USEC_PER_SEC;

uint32_t nextHandle(uint32_t last)
{
    // A last value of 0 means no handle yet. If incrementing reaches 0 or ENGINE_DATA_FAILED,
    // numbering restarts at kFirstHandle, so a closed handle returns only after the whole range
    // has been used.
    uint32_t next = last == 0 ? kFirstHandle : last + 1;
    if (next == 0 || next == ENGINE_DATA_FAILED)
        next = kFirstHandle;
    return next;
}

} // namespace

void Engine::closeChannel()
{
    stream_.reset(); // first: it writes into the channel's buffer
    channel_.reset();
    handle_ = 0;
}

RecordingChannel *Engine::channelOf(uint32_t handle)
{
    // handle_ is 0 whenever no channel exists, so a zero handle or one from an earlier start fails
    // here. When the handle matches, stream_ is non-null.
    if (handle == 0 || handle != handle_)
        return fail<RecordingChannel *>(ENGINE_ERROR_HANDLE, nullptr);
    // An ended stream keeps its channel and handle. The error depends on whether the connection
    // itself is gone, and the stream's end text is appended to the message.
    if (stream_->ended()) {
        const bool serverLost = !connection_.connected();
        return fail<RecordingChannel *>(
            serverLost ? ENGINE_ERROR_SERVER : ENGINE_ERROR_DEVICE,
            withServerText(serverLost ? "the sound server went away"
                                      : "the recording device went away",
                           stream_->endText()),
            nullptr);
    }
    return channel_.get();
}

uint32_t Engine::start(uint32_t rate, uint32_t channels, uint32_t flags, void *proc)
{
    if (!openSource_)
        return fail(ENGINE_ERROR_NOT_OPEN, 0u);
    // Device state is checked before the arguments, so a busy device reports BUSY even when the
    // format is also bad.
    if (channel_)
        return fail(ENGINE_ERROR_BUSY, 0u);
    if (channels != 1 || flags != 0 || rate == 0 || rate > PA_RATE_MAX)
        return fail(ENGINE_ERROR_FORMAT, 0u);
    if (proc) // audio is only ever taken from the buffer, never pushed to the program
        return fail(ENGINE_ERROR_PARAMETER, 0u);
    if (!serverAvailable())
        return 0u;

    // The channel is built first because the stream needs its buffer. Both are stored only after
    // the open succeeds, so a failed open leaves handle_ at 0 and no channel behind.
    auto channel = std::make_unique<RecordingChannel>(rate);
    std::unique_ptr<RecordStream> stream;
    if (EngineError error =
            RecordStream::open(connection_, *openSource_, rate, channel->buffer(), stream))
        return fail(error, 0u);
    channel_ = std::move(channel);
    stream_ = std::move(stream);
    // lastHandle_ outlives closeChannel, so the next start never reissues the handle of the
    // channel just closed.
    handle_ = lastHandle_ = nextHandle(lastHandle_);
    return succeed(handle_);
}

int Engine::channelInfo(uint32_t handle, ChannelInfo *info)
{
    RecordingChannel *channel = channelOf(handle);
    if (!channel)
        return 0;
    // The handle is checked before the pointer, so a bad handle is reported even when info is
    // null.
    if (!info)
        return fail(ENGINE_ERROR_PARAMETER, 0);
    *info = ChannelInfo{};
    info->rate = channel->rate();
    info->channels = 1;
    info->flags = 0;
    info->sampleBits = kSampleBits;
    info->bufferBytes = channel->bufferBytes();
    info->droppedBytes = channel->droppedBytes();
    return succeed(1);
}

int Engine::level(uint32_t handle, float *levels, float seconds, uint32_t flags)
{
    RecordingChannel *channel = channelOf(handle);
    if (!channel)
        return 0;
    // Example: 0.05 s at 48000 Hz gives 2400 samples. A span longer than the ring is cut to its
    // capacity, and a span of 0 means the length was rejected.
    const size_t samples =
        secondsToSampleSpan(seconds, channel->rate(), channel->buffer().capacity());
    // Only MONO and KEEP_DATA are accepted, and neither changes the result: there is one channel,
    // and a level never takes audio.
    if (!levels || samples == 0 || (flags & ~(ENGINE_LEVEL_MONO | ENGINE_LEVEL_KEEP_DATA)))
        return fail(ENGINE_ERROR_PARAMETER, 0);
    levels[0] = channel->peakOfNewest(samples);
    return succeed(1);
}

uint32_t Engine::getData(uint32_t handle, void *buffer, uint32_t length)
{
    RecordingChannel *channel = channelOf(handle);
    if (!channel)
        return ENGINE_DATA_FAILED;
    // Length 0 is only a query, so it needs no buffer.
    if (length == 0)
        return succeed(channel->bytesWaiting());
    if (!buffer)
        return fail(ENGINE_ERROR_PARAMETER, ENGINE_DATA_FAILED);
    // Every length up to ENGINE_DATA_MAX_BYTES is a byte read. The spectrum codes are therefore
    // reached only when the length is larger.
    if (length <= ENGINE_DATA_MAX_BYTES)
        return succeed(channel->takeBytes(static_cast<int16_t *>(buffer), length));
    for (int quarters = 1; quarters <= 3; ++quarters)
        if (length == ENGINE_DATA_SPECTRUM_BEFORE(quarters)) {
            // The look-back codes exist only for quarters 1 to 3. When the ring no longer holds
            // that audio, the call returns 0 with NO_DATA rather than ENGINE_DATA_FAILED.
            if (!channel->spectrumBefore(quarters, static_cast<float *>(buffer)))
                return fail(ENGINE_ERROR_NO_DATA, 0u);
            return succeed(ENGINE_SPECTRUM_BYTES);
        }
    if (length != ENGINE_DATA_SPECTRUM)
        return fail(ENGINE_ERROR_PARAMETER, ENGINE_DATA_FAILED);
    // Too little buffered audio returns 0 with NO_DATA and takes nothing, so the caller can retry
    // later.
    if (!channel->takeSpectrum(static_cast<float *>(buffer)))
        return fail(ENGINE_ERROR_NO_DATA, 0u);
    return succeed(ENGINE_SPECTRUM_BYTES);
}

uint64_t Engine::secondsToBytes(uint32_t handle, double seconds)
{
    RecordingChannel *channel = channelOf(handle);
    if (!channel)
        return UINT64_MAX;
    // The namespace qualification calls the free conversion for the channel's rate instead of
    // recursing into this member.
    return succeed(selvane::secondsToBytes(seconds, channel->rate()));
}

uint32_t Engine::isActive(uint32_t handle)
{
    if (!channelOf(handle))
        return ENGINE_ACTIVE_STOPPED;
    // Example: 1.5 s without audio while the server still answers reports RECORDING; the same
    // silence with no answer reports STALLED.
    const bool stalled = stream_->silentFor() >= kStallUsec && !connection_.answering();
    return succeed(stalled ? ENGINE_ACTIVE_STALLED : ENGINE_ACTIVE_RECORDING);
}

} // namespace selvane::engine
