/*
 * Finds a lossy audio stream's bit rate. The header's value is used when it has one. Otherwise the
 * file is reopened, every other stream is discarded, and packet bytes and durations are summed
 * over one full read. Lossless codecs and anything that cannot be measured give 0.
 */
#include "StreamBitRate.h"

#include "OutputFormats.h"

#include "ByteSource.h"
#include "MediaInput.h"

namespace selvane::retune {
namespace {

int64_t measuredBitRate(const std::filesystem::path &file, int streamIndex)
{
    auto bytes = analysis::FileByteSource::open(file);
    if (!std::holds_alternative<std::unique_ptr<analysis::FileByteSource>>(bytes))
        return 0;
    auto opened = analysis::MediaInput::open(
        *std::get<std::unique_ptr<analysis::FileByteSource>>(bytes), file.filename().string());
    if (!std::holds_alternative<std::unique_ptr<analysis::MediaInput>>(opened))
        return 0;
    AVFormatContext &format = std::get<std::unique_ptr<analysis::MediaInput>>(opened)->format();
    // Stream info is probed first; an index outside the stream list gives 0 rather than an
    // out-of-range access.
    if (avformat_find_stream_info(&format, nullptr) < 0 ||
        streamIndex >= static_cast<int>(format.nb_streams))
        return 0;
    // Discarding the other streams means the demuxer skips their packets during the read below.
    for (unsigned i = 0; i < format.nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex)
            format.streams[i]->discard = AVDISCARD_ALL;

    analysis::PacketPtr packet(av_packet_alloc());
    if (!packet)
        return 0;
    int64_t size = 0, duration = 0; // bytes; the stream's time base
    while (av_read_frame(&format, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            size += packet->size;
            duration += packet->duration;
        }
        av_packet_unref(packet.get());
    }
    // When the packets give no durations, the stream's duration from the header is used instead;
    // both are in the stream's time base.
    if (duration <= 0) // packets without durations: the header's
        duration = format.streams[streamIndex]->duration;
    const double seconds = duration * av_q2d(format.streams[streamIndex]->time_base);
    // For example, 1,200,000 bytes over 240 s gives 9,600,000 / 240 = 40,000 bit/s. A zero or
    // unknown duration gives 0.
    return seconds > 0.0 ? static_cast<int64_t>(size * 8 / seconds) : 0;
}

} // namespace

int64_t audioBitRate(const std::filesystem::path &file, const AVStream &stream)
{
    // Lossless audio answers 0 before any header value or file read is consulted.
    if (!isLossyCodec(stream.codecpar->codec_id))
        return 0;
    if (stream.codecpar->bit_rate > 0)
        return stream.codecpar->bit_rate;
    return measuredBitRate(file, stream.index);
}

} // namespace selvane::retune
