#include "EncodingPlan.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace selvane::retune {
namespace {

// bit/s per channel, when the input tells none (lossless input)
constexpr int64_t kLossyDefaultChannelBitRate = 160000;
constexpr int64_t kLowestBitRate = 32000;
constexpr int64_t kMp3HighestBitRate = 320000;

bool isLossy(AVCodecID codec)
{
    const AVCodecDescriptor *descriptor = avcodec_descriptor_get(codec);
    return descriptor && (descriptor->props & AV_CODEC_PROP_LOSSY);
}

const AVCodec *encoderFor(AVCodecID codec)
{
    // LAME over the other MP3 encoder FFmpeg may carry (shine, fixed-point).
    if (codec == AV_CODEC_ID_MP3)
        if (const AVCodec *lame = avcodec_find_encoder_by_name("libmp3lame"))
            return lame;
    return avcodec_find_encoder(codec);
}

// Bits the input's samples carry; 0 for lossy or float audio, which has no
// integer depth to keep.
int inputBits(const AVStream &input, const AVCodecContext &decoder)
{
    if (isLossy(input.codecpar->codec_id))
        return 0;
    if (decoder.bits_per_raw_sample > 0)
        return decoder.bits_per_raw_sample;
    const AVSampleFormat format = av_get_packed_sample_fmt(decoder.sample_fmt);
    if (format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_DBL)
        return 0;
    return av_get_bytes_per_sample(format) * 8;
}

// The PCM codec a container's default PCM becomes at the input's depth.
AVCodecID pcmFor(AVCodecID containerDefault, int bits)
{
    if (containerDefault != AV_CODEC_ID_PCM_S16LE)
        return containerDefault;
    if (bits == 0 || bits <= 16)
        return AV_CODEC_ID_PCM_S16LE;
    return bits <= 24 ? AV_CODEC_ID_PCM_S24LE : AV_CODEC_ID_PCM_S32LE;
}

bool containerTakes(const AVOutputFormat &muxer, AVCodecID codec)
{
    if (codec == muxer.audio_codec || avformat_query_codec(&muxer, codec, FF_COMPLIANCE_NORMAL) == 1)
        return true;
    // Ogg tells FFmpeg of no codec list, but carries these.
    return std::string(muxer.name) == "ogg" &&
           (codec == AV_CODEC_ID_FLAC || codec == AV_CODEC_ID_VORBIS || codec == AV_CODEC_ID_OPUS);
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
        const AVSampleFormat packed = av_get_packed_sample_fmt(*f);
        const bool isFloat = packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL;
        if (bits == 0 && isFloat)
            return *f;
        const int size = av_get_bytes_per_sample(*f) * 8;
        if (!isFloat && size >= std::max(bits, 16) &&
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

bool takesChannels(const AVCodec &encoder, int channels)
{
    if (!encoder.ch_layouts)
        return true;
    for (const AVChannelLayout *l = encoder.ch_layouts; l->nb_channels != 0; ++l)
        if (l->nb_channels == channels)
            return true;
    return false;
}

int64_t bitRateFor(const AVCodec &encoder, const AVStream &input)
{
    if (!isLossy(encoder.id))
        return 0;
    int64_t rate = isLossy(input.codecpar->codec_id) && input.codecpar->bit_rate > 0
                       ? input.codecpar->bit_rate
                       : kLossyDefaultChannelBitRate * input.codecpar->ch_layout.nb_channels;
    rate = std::max(rate, kLowestBitRate);
    return encoder.id == AV_CODEC_ID_MP3 ? std::min(rate, kMp3HighestBitRate) : rate;
}

} // namespace

std::variant<EncodingPlan, RetuneFailure> planEncoding(const std::filesystem::path &outputName,
                                                       const AVStream &input,
                                                       const AVCodecContext &decoder)
{
    EncodingPlan plan;
    const std::string name = outputName.filename().string();
    plan.muxer = av_guess_format(nullptr, name.c_str(), nullptr);
    if (!plan.muxer || plan.muxer->audio_codec == AV_CODEC_ID_NONE)
        return RetuneFailure{"unknown output format",
                             "no audio format is known by the extension of " + name};

    const int bits = inputBits(input, decoder);
    const AVCodecID own = input.codecpar->codec_id;
    AVCodecID codec = containerTakes(*plan.muxer, own) && encoderFor(own)
                          ? own
                          : pcmFor(plan.muxer->audio_codec, bits);
    plan.encoder = encoderFor(codec);
    if (!plan.encoder)
        return RetuneFailure{"unknown output format",
                             std::string("no encoder for ") + avcodec_get_name(codec) +
                                 " is installed"};
    const int channels = input.codecpar->ch_layout.nb_channels;
    if (!takesChannels(*plan.encoder, channels))
        return RetuneFailure{"unknown output format",
                             std::string("the ") + plan.encoder->name + " encoder does not take " +
                                 std::to_string(channels) + " channels"};

    plan.sampleFormat = sampleFormatFor(*plan.encoder, bits);
    const int formatBits = av_get_bytes_per_sample(plan.sampleFormat) * 8;
    plan.bitsPerRawSample = bits > 0 && bits < formatBits ? bits : 0;
    plan.sampleRate = sampleRateFor(*plan.encoder, input.codecpar->sample_rate);
    plan.bitRate = bitRateFor(*plan.encoder, input);
    const std::string muxerName = plan.muxer->name;
    plan.attachPictures = muxerName == "mp3" || muxerName == "flac";
    return plan;
}

} // namespace selvane::retune
