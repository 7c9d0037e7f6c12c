#include "MediaInput.h"

#include "ErrorText.h"

#include <mutex>

namespace selvane::analysis {

struct MediaInput::Callbacks {
    ByteSource &bytes;
    int readError = 0;              // errno of a failed read, 0 if none
    bool nestedOpenRefused = false; // the input tried to open another file or URL
};

namespace {

constexpr int kIoBufferBytes = 64 * 1024;

int readBytes(void *opaque, uint8_t *buffer, int size)
{
    auto &input = *static_cast<MediaInput::Callbacks *>(opaque);
    const int got = input.bytes.read(buffer, size);
    if (got == 0)
        return AVERROR_EOF;
    if (got < 0) {
        input.readError = -got;
        return AVERROR(-got);
    }
    return got;
}

int64_t seekBytes(void *opaque, int64_t offset, int whence)
{
    ByteSource &bytes = static_cast<MediaInput::Callbacks *>(opaque)->bytes;
    if (whence & AVSEEK_SIZE)
        return bytes.size();
    const int64_t position = bytes.seek(offset, whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(static_cast<int>(-position)) : position;
}

// Playlists and reference files name further files or URLs to open; the
// tool reads only the file it was given. Notes the attempt for the message.
int refuseNestedOpen(AVFormatContext *format, AVIOContext **, const char *, int, AVDictionary **)
{
    static_cast<MediaInput::Callbacks *>(format->opaque)->nestedOpenRefused = true;
    return AVERROR(EPERM);
}

// Bytes FFmpeg may ask for in one allocation. Decoding audio needs a few
// megabytes at most; a forged chunk size in a header (a WAV's LIST chunk,
// say) would otherwise make FFmpeg allocate and clear gigabytes for a file
// of a few hundred bytes.
constexpr size_t kLargestFfmpegAllocation = 64 * 1024 * 1024;

// Process-wide FFmpeg settings, made once: the library reports through
// return values, so FFmpeg's own log lines would only mix into the
// program's output; and the allocation bound above.
void configureFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kLargestFfmpegAllocation);
    });
}

} // namespace

MediaInput::~MediaInput() = default;

std::variant<std::unique_ptr<MediaInput>, Failure>
MediaInput::open(ByteSource &bytes, const std::string &nameHint)
{
    configureFfmpeg();
    std::unique_ptr<MediaInput> input(new MediaInput);
    if (auto failure = input->openOver(bytes, nameHint))
        return *failure;
    return input;
}

std::optional<Failure> MediaInput::openOver(ByteSource &bytes, const std::string &nameHint)
{
    callbacks_ = std::make_unique<Callbacks>(Callbacks{bytes});
    auto *buffer = static_cast<uint8_t *>(av_malloc(kIoBufferBytes));
    AVIOContext *io = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 0, callbacks_.get(),
                                                  readBytes, nullptr, seekBytes)
                             : nullptr;
    if (!io) {
        av_free(buffer);
        return Failure{FailureReason::AnalysisFailed, "out of memory"};
    }
    io_.reset(io);

    AVFormatContext *format = avformat_alloc_context();
    if (!format)
        return Failure{FailureReason::AnalysisFailed, "out of memory"};
    format->pb = io;
    format->io_open = refuseNestedOpen;
    format->opaque = callbacks_.get();
    // Demuxers that open further inputs in contexts of their own (lists of
    // files) inherit this list: no protocol at all, so they can open nothing.
    format->protocol_whitelist = av_strdup("none");
    // On failure avformat_open_input frees the context itself.
    if (int error = avformat_open_input(&format, nameHint.c_str(), nullptr, nullptr); error < 0) {
        if (auto failure = readFailure())
            return failure;
        if (callbacks_->nestedOpenRefused)
            return Failure{FailureReason::NotAudio, "a list of other files, which are not read"};
        if (error == AVERROR_INVALIDDATA || error == AVERROR_EOF)
            return Failure{FailureReason::NotAudio, "no known audio or media format"};
        return Failure{FailureReason::NotAudio, "cannot be opened as media: " + errorText(error)};
    }
    format_.reset(format);
    return std::nullopt;
}

std::optional<Failure> MediaInput::readFailure() const
{
    if (callbacks_->readError == 0)
        return std::nullopt;
    return Failure{FailureReason::Unreadable,
                   std::string("reading fails: ") + systemErrorText(callbacks_->readError)};
}

} // namespace selvane::analysis
