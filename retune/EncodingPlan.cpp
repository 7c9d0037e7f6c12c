#include "EncodingPlan.h"

#include "OutputFormats.h"
#include "PictureBlock.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace selvane::retune {
namespace {

// bit/s per channel, when the input tells none (lossless input)
constexpr int64_t kLossyDefaultChannelBitRate = 160000;
constexpr int64_t kLowestBitRate = 32000;
constexpr int64_t kMp3HighestBitRate = 320000;

bool isFloat(AVSampleFormat format)
{
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    return packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL;
}

bool isLosslessFloat(const AVStream &input, const AVCodecContext &decoder)
{
    return !isLossyCodec(input.codecpar->codec_id) && isFloat(decoder.sample_fmt);
}

// Bits the input's samples carry; 0 for lossy or float audio, which has no
// integer depth to keep.
int inputBits(const AVStream &input, const AVCodecContext &decoder)
{
    if (isLossyCodec(input.codecpar->codec_id) || isFloat(decoder.sample_fmt))
        return 0;
    if (decoder.bits_per_raw_sample > 0)
        return decoder.bits_per_raw_sample;
    return av_get_bytes_per_sample(decoder.sample_fmt) * 8;
}

// PCM at the input's depth: integers at their bits (16 at the least),
// lossless float as float; lossy audio, whose decoders give float only as
// their way of working, as 16-bit, which every program reads.
AVCodecID pcmFor(AVCodecID sixteenBits, const AVStream &input, const AVCodecContext &decoder)
{
    const bool big = sixteenBits == AV_CODEC_ID_PCM_S16BE;
    if (isLosslessFloat(input, decoder)) {
        const bool doubles = av_get_packed_sample_fmt(decoder.sample_fmt) == AV_SAMPLE_FMT_DBL;
        if (doubles)
            return big ? AV_CODEC_ID_PCM_F64BE : AV_CODEC_ID_PCM_F64LE;
        return big ? AV_CODEC_ID_PCM_F32BE : AV_CODEC_ID_PCM_F32LE;
    }
    const int bits = inputBits(input, decoder);
    if (bits <= 16)
        return sixteenBits;
    if (bits <= 24)
        return big ? AV_CODEC_ID_PCM_S24BE : AV_CODEC_ID_PCM_S24LE;
    return big ? AV_CODEC_ID_PCM_S32BE : AV_CODEC_ID_PCM_S32LE;
}

// The formats written as PCM at the input's depth (WAV, W64, AIFF) name
// their 16-bit PCM.
bool isPcm(AVCodecID codec)
{
    return codec == AV_CODEC_ID_PCM_S16LE || codec == AV_CODEC_ID_PCM_S16BE;
}

AVCodecID codecFor(const OutputFormat &format, const AVOutputFormat &muxer, const AVStream &input,
                   const AVCodecContext &decoder)
{
    if (isPcm(format.codec))
        return pcmFor(format.codec, input, decoder);
    const AVCodecID own = input.codecpar->codec_id;
    const bool kept =
        own == format.codec ||
        std::find(format.kept.begin(), format.kept.end(), own) != format.kept.end() ||
        (format.keepsAny && avformat_query_codec(&muxer, own, FF_COMPLIANCE_NORMAL) == 1);
    return kept && encoderFor(own) ? own : format.codec;
}

// Float when the input has no integer depth and the encoder takes float,
// else the narrowest integer format holding the input's bits.
AVSampleFormat sampleFormatFor(const AVCodec &encoder, int bits)
{
    const AVSampleFormat *formats = encoder.sample_fmts;
    if (!formats)
        return AV_SAMPLE_FMT_FLTP;
    AVSampleFormat best = AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat *f = formats; *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (bits == 0 && isFloat(*f))
            return *f;
        const int size = av_get_bytes_per_sample(*f) * 8;
        if (!isFloat(*f) && size >= std::max(bits, 16) &&
            (best == AV_SAMPLE_FMT_NONE || size < av_get_bytes_per_sample(best) * 8))
            best = *f;
    }
    return best != AV_SAMPLE_FMT_NONE ? best : formats[0];
}

int sampleRateFor(const AVCodec &encoder, int rate)
{
    if (!encoder.supported_samplerates)
        return rate;
    int nearest = encoder.supported_samplerates[0];
    for (const int *r = encoder.supported_samplerates; *r != 0; ++r) {
        if (*r == rate)
            return rate;
        if (std::abs(*r - rate) < std::abs(nearest - rate))
            nearest = *r;
    }
    return nearest;
}

// The layout an encoder takes channels of no layout as: the first of its
// own of that count where it lists them, else the one WAV masks, FLAC,
// Vorbis and AAC give that count (5.1 with the surrounds at the back for
// six). nb_channels 0 when there is none.
AVChannelLayout layoutFor(const AVCodec &encoder, int channels)
{
    if (encoder.ch_layouts) {
        for (const AVChannelLayout *l = encoder.ch_layouts; l->nb_channels != 0; ++l)
            if (l->nb_channels == channels)
                return *l;
        return AVChannelLayout{};
    }
    static constexpr uint64_t usual[] = {AV_CH_LAYOUT_MONO,         AV_CH_LAYOUT_STEREO,
                                         AV_CH_LAYOUT_SURROUND,     AV_CH_LAYOUT_QUAD,
                                         AV_CH_LAYOUT_5POINT0_BACK, AV_CH_LAYOUT_5POINT1_BACK,
                                         AV_CH_LAYOUT_6POINT1,      AV_CH_LAYOUT_7POINT1};
    AVChannelLayout layout{};
    if (channels >= 1 && channels <= 8)
        av_channel_layout_from_mask(&layout, usual[channels - 1]);
    return layout;
}

int64_t bitRateFor(const AVCodec &encoder, const EncodingSource &source)
{
    if (!isLossyCodec(encoder.id))
        return 0;
    const int channels = source.stream.codecpar->ch_layout.nb_channels;
    int64_t rate = isLossyCodec(source.stream.codecpar->codec_id) && source.bitRate > 0
                       ? source.bitRate
                       : kLossyDefaultChannelBitRate * channels;
    rate = std::max(rate, kLowestBitRate);
    return encoder.id == AV_CODEC_ID_MP3 ? std::min(rate, kMp3HighestBitRate) : rate;
}

std::string nameOf(const std::filesystem::path &outputName)
{
    return outputName.extension().string() + " files";
}

PictureCarriage carriageOf(const std::string &muxer)
{
    if (muxer == "ogg" || muxer == "opus")
        return PictureCarriage::VorbisComment;
    if (muxer == "matroska")
        return PictureCarriage::Attachments;
    if (muxer == "mp3" || muxer == "flac" || muxer == "ipod" || muxer == "mp4" || muxer == "aiff")
        return PictureCarriage::Streams;
    return PictureCarriage::None;
}

// Comments and attachments name the picture's MIME type; MP4's covr takes
// JPEG, PNG and BMP only.
bool carries(PictureCarriage carriage, const std::string &muxer, AVCodecID codec)
{
    switch (carriage) {
    case PictureCarriage::None:
        return false;
    case PictureCarriage::VorbisComment:
    case PictureCarriage::Attachments:
        return !pictureMimeType(codec).empty();
    case PictureCarriage::Streams:
        break;
    }
    const bool mp4 = muxer == "ipod" || muxer == "mp4";
    return !mp4 || codec == AV_CODEC_ID_MJPEG || codec == AV_CODEC_ID_PNG ||
           codec == AV_CODEC_ID_BMP;
}

void planPictures(EncodingPlan &plan, const std::filesystem::path &outputName,
                  const AVFormatContext &input)
{
    const std::string muxer = plan.muxer->name;
    plan.pictureCarriage = carriageOf(muxer);
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVStream &picture = *input.streams[i];
        if (!(picture.disposition & AV_DISPOSITION_ATTACHED_PIC) || picture.attached_pic.size <= 0)
            continue;
        const AVCodecID codec = picture.codecpar->codec_id;
        if (carries(plan.pictureCarriage, muxer, codec))
            plan.pictureStreams.push_back(static_cast<int>(i));
        else
            plan.notes.push_back(std::string("the cover picture (") + avcodec_get_name(codec) +
                                 ") is not copied: " + nameOf(outputName) + " cannot carry it");
    }
}

// Video (not cover pictures) is copied packet for packet where the
// container takes its codec; M4A is sound by convention, MP4 keeps it.
[[nodiscard]] std::optional<RetuneFailure>
planVideo(EncodingPlan &plan, const std::filesystem::path &outputName, const EncodingSource &source)
{
    const bool m4a = std::string(plan.muxer->name) == "ipod";
    for (unsigned i = 0; i < source.format.nb_streams; ++i) {
        const AVStream &video = *source.format.streams[i];
        if (video.codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (video.disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const AVCodecID codec = video.codecpar->codec_id;
        if (!m4a && avformat_query_codec(plan.muxer, codec, FF_COMPLIANCE_NORMAL) == 1)
            plan.videoStreams.push_back(static_cast<int>(i));
        else
            plan.notes.push_back(std::string("the video (") + avcodec_get_name(codec) +
                                 ") is not copied: " + nameOf(outputName) +
                                 (m4a ? " carry sound only (.mp4 keeps the video)"
                                      : " cannot carry it"));
    }
    if (!plan.videoStreams.empty() && source.method == RetuneMethod::Resample)
        return RetuneFailure{RetuneFailureReason::VideoOutOfStep,
                             "--resample changes the length, and the picture would drift out of "
                             "step with the sound; --keep-tempo keeps it in step, and -o to an "
                             "audio format (.flac, .m4a, ...) leaves the video out"};
    return std::nullopt;
}

} // namespace

std::variant<EncodingPlan, RetuneFailure> planEncoding(const std::filesystem::path &outputName,
                                                       const EncodingSource &source)
{
    if (auto refused = refuseUnwritable(outputName))
        return *refused;
    const OutputFormat &format = *outputFormatFor(outputName);
    EncodingPlan plan;
    plan.muxer = av_guess_format(format.muxer, nullptr, nullptr);
    const AVCodecID codec = codecFor(format, *plan.muxer, source.stream, source.decoder);
    plan.encoder = encoderFor(codec);
    if (!plan.encoder)
        return RetuneFailure{RetuneFailureReason::UnknownOutputFormat,
                             std::string("no encoder for ") + avcodec_get_name(codec) +
                                 " is installed"};

    const AVChannelLayout &layout = source.stream.codecpar->ch_layout;
    const int channels = layout.nb_channels;
    const AVChannelLayout usual = layoutFor(*plan.encoder, channels);
    if (plan.encoder->ch_layouts && usual.nb_channels == 0)
        return RetuneFailure{RetuneFailureReason::UnknownOutputFormat,
                             std::string("the ") + plan.encoder->name + " encoder does not take " +
                                 std::to_string(channels) + " channels"};
    // PCM keeps channels of no layout as they are; the encoders need one.
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC && !isPcm(format.codec)) {
        plan.assumedLayout = usual;
        char name[64] = {};
        av_channel_layout_describe(&usual, name, sizeof name);
        if (channels > 2 && usual.nb_channels > 0)
            plan.notes.push_back("the input's " + std::to_string(channels) +
                                 " channels have no layout, which the " + plan.encoder->name +
                                 " encoder needs; they are written in their order as " + name);
    }

    int bits = inputBits(source.stream, source.decoder);
    plan.sampleFormat = sampleFormatFor(*plan.encoder, bits);
    // Lossless float in an integer codec keeps 24 bits, the most FLAC holds.
    if (isLosslessFloat(source.stream, source.decoder) && !isFloat(plan.sampleFormat)) {
        bits = 24;
        plan.sampleFormat = sampleFormatFor(*plan.encoder, bits);
    }
    const int formatBits = av_get_bytes_per_sample(plan.sampleFormat) * 8;
    plan.bitsPerRawSample = bits > 0 && bits < formatBits ? bits : 0;
    plan.sampleRate = sampleRateFor(*plan.encoder, source.stream.codecpar->sample_rate);
    plan.bitRate = bitRateFor(*plan.encoder, source);
    // libopus's free VBR overshoots the rate by a tenth to a fifth on music,
    // and more with each generation; constrained, it keeps to it.
    if (std::string(plan.encoder->name) == "libopus")
        plan.encoderOptions.emplace_back("vbr", "constrained");
    planPictures(plan, outputName, source.format);
    if (auto refused = planVideo(plan, outputName, source))
        return *refused;
    return plan;
}

} // namespace selvane::retune
