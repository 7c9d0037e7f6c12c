/*
 * Maps an output name's extension to a container and codec through a fixed table, keeping only the
 * entries whose muxer and encoder this FFmpeg build provides. outputFormatFor is the lookup.
 * writableExtensions and refuseUnwritable filter the same table with the same test, so the list in
 * the refusal names exactly the extensions the lookup accepts.
 */
#include "OutputFormats.h"

#include <algorithm>
#include <cctype>

namespace selvane::retune {
namespace {

// Every container here is one whose muxer, with the codec named, makes
// files that common players and tools read. WAV, W64 and AIFF are always
// PCM: FFmpeg would put FLAC or MP3 data in a WAV, which nothing reads.
const std::vector<OutputFormat> &formats()
{
    // Extensions are lowercase to match the lowercased lookup. Table order is the order
    // writableExtensions lists them in, and the trailing true sets keepsAny for the Matroska
    // entries.
    static const std::vector<OutputFormat> table = {
        {"flac", "flac", AV_CODEC_ID_FLAC, {}},
        {"mp3", "mp3", AV_CODEC_ID_MP3, {}},
        {"ogg", "ogg", AV_CODEC_ID_VORBIS, {AV_CODEC_ID_FLAC, AV_CODEC_ID_OPUS}},
        {"oga", "ogg", AV_CODEC_ID_VORBIS, {AV_CODEC_ID_FLAC, AV_CODEC_ID_OPUS}},
        {"opus", "opus", AV_CODEC_ID_OPUS, {}},
        {"m4a", "ipod", AV_CODEC_ID_AAC, {AV_CODEC_ID_ALAC}},
        {"mp4", "mp4", AV_CODEC_ID_AAC, {AV_CODEC_ID_ALAC}},
        {"aac", "adts", AV_CODEC_ID_AAC, {}},
        {"mka", "matroska", AV_CODEC_ID_FLAC, {}, true},
        {"mkv", "matroska", AV_CODEC_ID_FLAC, {}, true},
        {"webm", "webm", AV_CODEC_ID_OPUS, {AV_CODEC_ID_VORBIS}},
        {"wv", "wv", AV_CODEC_ID_WAVPACK, {}},
        {"wma", "asf", AV_CODEC_ID_WMAV2, {AV_CODEC_ID_WMAV1}},
        {"wav", "wav", AV_CODEC_ID_PCM_S16LE, {}},
        {"w64", "w64", AV_CODEC_ID_PCM_S16LE, {}},
        {"aiff", "aiff", AV_CODEC_ID_PCM_S16BE, {}},
        {"aif", "aiff", AV_CODEC_ID_PCM_S16BE, {}},
    };
    return table;
}

bool writable(const OutputFormat &format)
{
    // Both are required: a container whose muxer exists but whose codec has no encoder here counts
    // as unwritable.
    return av_guess_format(format.muxer, nullptr, nullptr) && encoderFor(format.codec);
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool isLossyCodec(AVCodecID codec)
{
    const AVCodecDescriptor *descriptor = avcodec_descriptor_get(codec);
    // A codec with no descriptor counts as not lossy.
    return descriptor && (descriptor->props & AV_CODEC_PROP_LOSSY);
}

const AVCodec *encoderFor(AVCodecID codec)
{
    // LAME over the other MP3 encoder FFmpeg may carry (shine, fixed-point).
    if (codec == AV_CODEC_ID_MP3)
        if (const AVCodec *lame = avcodec_find_encoder_by_name("libmp3lame"))
            return lame;
    // Also used for MP3 when this build has no LAME.
    return avcodec_find_encoder(codec);
}

const OutputFormat *outputFormatFor(const std::filesystem::path &outputName)
{
    const std::string extension = outputName.extension().string();
    // extension() keeps the dot, so "song" gives "" and "song." gives "."; both are refused before
    // the dot is stripped.
    if (extension.size() < 2)
        return nullptr;
    // "Song.FLAC" is looked up as "flac".
    const std::string wanted = lowercase(extension.substr(1));
    for (const OutputFormat &format : formats())
        if (wanted == format.extension)
            return writable(format) ? &format : nullptr;
    return nullptr;
}

std::string writableExtensions()
{
    std::string list;
    for (const OutputFormat &format : formats())
        if (writable(format))
            list += (list.empty() ? "" : ", ") + std::string(format.extension);
    return list;
}

std::optional<RetuneFailure> refuseUnwritable(const std::filesystem::path &outputName)
{
    if (outputFormatFor(outputName))
        return std::nullopt;
    const std::string extension = outputName.extension().string();
    return RetuneFailure{
        RetuneFailureReason::UnknownOutputFormat,
        (extension.empty() ? "an output name without an extension" : extension + " files") +
            " cannot be written; the output's extension can be " + writableExtensions()};
}

} // namespace selvane::retune
