/*
 * Writes encoded audio to a file descriptor the caller has already opened, using a custom AVIO
 * context. The output also carries copied tags, cover pictures and stream-copied video. open
 * allocates a writer and calls start. start sets up the I/O, the container, the encoder and the
 * audio stream, then adds tags, pictures and video, then creates a sample FIFO, and finally writes
 * the header and the picture packets. Callers then feed samples with write and video packets with
 * copyPacket, and end with finish. finish flushes the FIFO and the encoder, writes the trailer and
 * flushes the I/O. The FIFO lets the encoder always receive frames of its own size, with
 * timestamps counted in samples.
 */
#include "AudioWriter.h"

#include "PictureBlock.h"
#include "RetuneTags.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace selvane::retune {

// The address of this struct is the AVIO opaque pointer, so io_ must outlive ioContext_.
struct AudioWriter::Io {
    int fd;
};

namespace {

constexpr int kIoBufferBytes = 64 * 1024;
constexpr int kVariableFrameSamples = 4096; // per frame, for encoders taking any size

// FFmpeg 5 declares the buffer non-const; it is only read.
int writeBytes(void *opaque, uint8_t *buffer, int size)
{
    const int fd = static_cast<AudioWriter::Io *>(opaque)->fd;
    // Short writes are repeated until every byte is written. An EINTR is retried, and any other
    // error returns as AVERROR(errno) without the rest being written.
    for (int done = 0; done < size;) {
        const ssize_t wrote = ::write(fd, buffer + done, static_cast<size_t>(size - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return AVERROR(errno);
        done += static_cast<int>(wrote);
    }
    return size;
}

int64_t seekBytes(void *opaque, int64_t offset, int whence)
{
    const int fd = static_cast<AudioWriter::Io *>(opaque)->fd;
    // For an AVSEEK_SIZE request, the file's size is reported through fstat rather than by
    // seeking.
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? status.st_size : AVERROR(errno);
    }
    // The AVSEEK_FORCE bit is removed, and the remaining whence goes to lseek unchanged.
    const off_t position = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : position;
}

[[nodiscard]] RetuneFailure encodeFailure(const std::string &what, int error)
{
    return {RetuneFailureReason::CannotEncode, what + ": " + analysis::errorText(error)};
}

} // namespace

// The AVIO buffer is freed through ioContext_->buffer, because libavformat may have replaced the
// buffer it was first given. The descriptor itself is not closed here.
AudioWriter::~AudioWriter()
{
    if (fifo_)
        av_audio_fifo_free(fifo_);
    if (output_)
        avformat_free_context(output_);
    if (ioContext_) {
        av_freep(&ioContext_->buffer);
        avio_context_free(&ioContext_);
    }
}

std::variant<std::unique_ptr<AudioWriter>, RetuneFailure>
AudioWriter::open(int fd, const EncodingPlan &plan, const WriterSource &source,
                  const std::string &note)
{
    // If start fails partway, the writer's destructor releases whatever start had already set up.
    std::unique_ptr<AudioWriter> writer(new AudioWriter);
    if (auto failure = writer->start(fd, plan, source, note))
        return *failure;
    return writer;
}

std::optional<RetuneFailure> AudioWriter::start(int fd, const EncodingPlan &plan,
                                                const WriterSource &source, const std::string &note)
{
    io_ = std::make_unique<Io>(Io{fd});
    // On success the buffer belongs to ioContext_. It is freed directly only when the context
    // could not be made.
    auto *buffer = static_cast<uint8_t *>(av_malloc(kIoBufferBytes));
    ioContext_ = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 1, io_.get(), nullptr,
                                             writeBytes, seekBytes)
                        : nullptr;
    if (!ioContext_) {
        av_free(buffer);
        return RetuneFailure{RetuneFailureReason::OutOfMemory, ""};
    }
    if (int error = avformat_alloc_output_context2(&output_, plan.muxer, nullptr, nullptr); error < 0)
        return encodeFailure("cannot set up the container", error);
    output_->pb = ioContext_;
    // AVFMT_FLAG_CUSTOM_IO marks pb as the caller's, not as one that libavformat opened itself.
    output_->flags |= AVFMT_FLAG_CUSTOM_IO;

    encoder_.reset(avcodec_alloc_context3(plan.encoder));
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    audioStream_ = avformat_new_stream(output_, nullptr);
    if (!encoder_ || !frame_ || !packet_ || !audioStream_)
        return RetuneFailure{RetuneFailureReason::OutOfMemory, ""};
    encoder_->sample_fmt = plan.sampleFormat;
    encoder_->sample_rate = plan.sampleRate;
    encoder_->bits_per_raw_sample = plan.bitsPerRawSample;
    encoder_->bit_rate = plan.bitRate;
    // A time base of 1/sample rate makes each frame's pts equal to its count of samples written so
    // far.
    encoder_->time_base = AVRational{1, plan.sampleRate};
    const AVChannelLayout &layout = source.stream.codecpar->ch_layout;
    // The plan's assumed layout is used only when the input's order is unspecified and the plan
    // gives one.
    const bool assumed =
        layout.order == AV_CHANNEL_ORDER_UNSPEC && plan.assumedLayout.nb_channels > 0;
    av_channel_layout_copy(&encoder_->ch_layout, assumed ? &plan.assumedLayout : &layout);
    if (plan.muxer->flags & AVFMT_GLOBALHEADER)
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary *encoderOptions = nullptr;
    // Options the encoder does not use are left in the dictionary and freed with it.
    for (const auto &[name, value] : plan.encoderOptions)
        av_dict_set(&encoderOptions, name, value, 0);
    const int opened = avcodec_open2(encoder_.get(), plan.encoder, &encoderOptions);
    av_dict_free(&encoderOptions);
    if (opened < 0)
        return encodeFailure(std::string("cannot open the ") + plan.encoder->name + " encoder",
                             opened);
    if (int error = avcodec_parameters_from_context(audioStream_->codecpar, encoder_.get()); error < 0)
        return encodeFailure("cannot set up the audio stream", error);
    // The stream starts with the encoder's time base, and encode() rescales to whatever the stream
    // ends up with.
    audioStream_->time_base = encoder_->time_base;

    notes_ = copyTags(source.format, source.stream, *output_, *audioStream_, note);
    if (auto failure = addPictures(plan, source.format))
        return failure;
    if (auto failure = addVideo(plan, source))
        return failure;

    // The FIFO starts at one variable-size frame and grows as write() adds samples.
    fifo_ = av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels,
                                kVariableFrameSamples);
    if (!fifo_)
        return RetuneFailure{RetuneFailureReason::OutOfMemory, ""};
    AVDictionary *options = tagWritingOptions(*plan.muxer);
    const int written = avformat_write_header(output_, &options);
    av_dict_free(&options);
    if (written < 0)
        return encodeFailure("cannot write the header", written);
    // Picture packets go out right after the header, before any audio.
    if (int error = writePictures(); error < 0)
        return encodeFailure("cannot write the cover picture", error);
    return std::nullopt;
}

std::optional<RetuneFailure> AudioWriter::addPictures(const EncodingPlan &plan,
                                                      const AVFormatContext &input)
{
    // Each picture takes one of three forms: a Vorbis comment tag, a Matroska attachment or an
    // attached-picture stream.
    for (int index : plan.pictureStreams) {
        const AVStream &picture = *input.streams[index];
        if (plan.pictureCarriage == PictureCarriage::VorbisComment) {
            // AV_DICT_MULTIKEY keeps every picture under the same key rather than overwriting the
            // earlier ones.
            av_dict_set(&audioStream_->metadata, kVorbisPictureKey,
                        vorbisCommentPicture(picture).c_str(), AV_DICT_MULTIKEY);
            continue;
        }
        if (plan.pictureCarriage == PictureCarriage::Attachments) {
            if (auto failure = attach(picture))
                return failure;
            continue;
        }
        AVStream *copy = avformat_new_stream(output_, nullptr);
        if (!copy)
            return RetuneFailure{RetuneFailureReason::OutOfMemory, ""};
        if (int error = avcodec_parameters_copy(copy->codecpar, picture.codecpar); error < 0)
            return encodeFailure("cannot copy the cover picture", error);
        // A codec_tag of 0 lets the output muxer choose its own tag.
        copy->codecpar->codec_tag = 0;
        copy->disposition = AV_DISPOSITION_ATTACHED_PIC;
        copy->time_base = picture.time_base;
        av_dict_copy(&copy->metadata, picture.metadata, 0);
        // The picture and its output index are kept so writePictures can send the packet after the
        // header.
        pictures_.emplace_back(&picture, copy->index);
    }
    return std::nullopt;
}

// Matroska's cover art: an attached file "cover.jpg" (the first; then
// "cover2.png", ...), which players look for by that name.
std::optional<RetuneFailure> AudioWriter::attach(const AVStream &picture)
{
    AVStream *file = avformat_new_stream(output_, nullptr);
    const size_t size = static_cast<size_t>(picture.attached_pic.size);
    // The extradata gets zeroed padding after the picture bytes, as FFmpeg's buffers require.
    if (!file || !(file->codecpar->extradata =
                       static_cast<uint8_t *>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE))))
        return RetuneFailure{RetuneFailureReason::OutOfMemory, ""};
    std::memcpy(file->codecpar->extradata, picture.attached_pic.data, size);
    file->codecpar->extradata_size = static_cast<int>(size);
    file->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
    file->codecpar->codec_id = picture.codecpar->codec_id;
    const std::string mime = pictureMimeType(picture.codecpar->codec_id);
    // For example, "image/jpeg" gives the subtype "jpeg" and the name "cover.jpg", and a second
    // picture as "image/png" gives "cover2.png". A type with no '/' is used whole.
    const std::string subtype = mime.substr(mime.find('/') + 1);
    const std::string name = "cover" + (attached_ == 0 ? "" : std::to_string(attached_ + 1)) +
                             "." + (subtype == "jpeg" ? "jpg" : subtype);
    ++attached_;
    av_dict_set(&file->metadata, "filename", name.c_str(), 0);
    av_dict_set(&file->metadata, "mimetype", mime.c_str(), 0);
    return std::nullopt;
}

std::optional<RetuneFailure> AudioWriter::addVideo(const EncodingPlan &plan,
                                                   const WriterSource &source)
{
    // The audio's start time, or 0 when it is unknown, becomes the point that every video stream
    // is shifted back to.
    const int64_t audioStart =
        source.stream.start_time != AV_NOPTS_VALUE ? source.stream.start_time : 0;
    for (int index : plan.videoStreams) {
        const AVStream &video = *source.format.streams[index];
        AVStream *copy = avformat_new_stream(output_, nullptr);
        if (!copy)
            return RetuneFailure{RetuneFailureReason::OutOfMemory, ""};
        if (int error = avcodec_parameters_copy(copy->codecpar, video.codecpar); error < 0)
            return encodeFailure("cannot copy the video", error);
        copy->codecpar->codec_tag = 0; // the output container's own
        copy->time_base = video.time_base;
        copy->avg_frame_rate = video.avg_frame_rate;
        copy->sample_aspect_ratio = video.sample_aspect_ratio;
        copy->disposition = video.disposition;
        av_dict_copy(&copy->metadata, video.metadata, 0);
        // The start is converted into each video's own time base. An audio start of 1024 in
        // 1/44100 becomes 2090 in 1/90000.
        copied_.push_back(
            {&video, copy, av_rescale_q(audioStart, source.stream.time_base, video.time_base)});
    }
    return std::nullopt;
}

int AudioWriter::copyPacket(AVPacket &packet)
{
    // Packets from streams that are not being copied are skipped, and the function returns 0 for
    // them.
    for (const CopiedStream &stream : copied_) {
        if (stream.input->index != packet.stream_index)
            continue;
        // Subtracting the audio's start keeps the video aligned with the audio, which begins at 0.
        if (packet.pts != AV_NOPTS_VALUE)
            packet.pts -= stream.start;
        if (packet.dts != AV_NOPTS_VALUE)
            packet.dts -= stream.start;
        av_packet_rescale_ts(&packet, stream.input->time_base, stream.output->time_base);
        packet.stream_index = stream.output->index;
        // A pos of -1 marks the byte position as unknown, since the input's offset means nothing
        // in the output.
        packet.pos = -1;
        return av_interleaved_write_frame(output_, &packet);
    }
    return 0;
}

int AudioWriter::writePictures()
{
    for (const auto &[picture, index] : pictures_) {
        // av_interleaved_write_frame takes over the packet's reference and leaves packet_ blank,
        // so each turn of the loop can reference it anew.
        if (int error = av_packet_ref(packet_.get(), &picture->attached_pic); error < 0)
            return error;
        packet_->stream_index = index;
        packet_->pts = packet_->dts = 0;
        if (int error = av_interleaved_write_frame(output_, packet_.get()); error < 0)
            return error;
    }
    return 0;
}

int AudioWriter::write(const uint8_t *const *data, int frames)
{
    // The queue only reads the samples it is given.
    auto **planes = reinterpret_cast<void **>(const_cast<uint8_t **>(data));
    // A write that stores fewer samples than given is reported as ENOMEM.
    if (av_audio_fifo_write(fifo_, planes, frames) < frames)
        return AVERROR(ENOMEM);
    // Only whole frames are encoded here, and the rest waits in the FIFO for later writes or for
    // finish.
    return encodeFrames(false);
}

int AudioWriter::finish()
{
    // This order is required: flush the FIFO's short rest, flush the encoder with a null frame,
    // write the trailer, then flush the AVIO buffer. Any error left on the AVIO context is
    // returned, and 0 means success.
    if (int error = encodeFrames(true); error < 0)
        return error;
    if (int error = encode(nullptr); error < 0)
        return error;
    if (int error = av_write_trailer(output_); error < 0)
        return error;
    avio_flush(ioContext_);
    return ioContext_->error;
}

// Frames of the encoder's size out of the queue; with `all`, the short rest too.
int AudioWriter::encodeFrames(bool all)
{
    // An encoder with a fixed frame size gets exactly that size, for example 1024. An encoder that
    // reports 0 or accepts variable sizes gets 4096.
    const int size = encoder_->frame_size > 0 &&
                             !(encoder_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                         ? encoder_->frame_size
                         : kVariableFrameSamples;
    // For example, with 2500 samples queued and a size of 1024, two frames are encoded and 452
    // samples stay. With all set, those 452 go out as a third, short frame.
    while (av_audio_fifo_size(fifo_) >= size || (all && av_audio_fifo_size(fifo_) > 0)) {
        const int count = std::min(size, av_audio_fifo_size(fifo_));
        // Each frame gets a fresh buffer, so the encoder never sees its last input overwritten.
        av_frame_unref(frame_.get());
        frame_->nb_samples = count;
        frame_->format = encoder_->sample_fmt;
        frame_->sample_rate = encoder_->sample_rate;
        if (int error = av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout); error < 0)
            return error;
        if (int error = av_frame_get_buffer(frame_.get(), 0); error < 0)
            return error;
        if (av_audio_fifo_read(fifo_, reinterpret_cast<void **>(frame_->extended_data), count) < count)
            return AVERROR_BUG;
        frame_->pts = nextPts_;
        nextPts_ += count;
        if (int error = encode(frame_.get()); error < 0)
            return error;
    }
    return 0;
}

int AudioWriter::encode(const AVFrame *frame)
{
    // A null frame starts the encoder's flush. Every packet available is then written, and EAGAIN
    // or EOF means there are no more for now.
    if (int error = avcodec_send_frame(encoder_.get(), frame); error < 0)
        return error;
    for (;;) {
        const int error = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
            return 0;
        if (error < 0)
            return error;
        // Packets are rescaled to the stream's time base, which the muxer may have changed when
        // writing the header.
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, audioStream_->time_base);
        packet_->stream_index = audioStream_->index;
        if (int written = av_interleaved_write_frame(output_, packet_.get()); written < 0)
            return written;
    }
}

} // namespace selvane::retune
