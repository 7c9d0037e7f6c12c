/*
 * Turns an FFmpeg attached-picture stream into the base64 FLAC picture block that Vorbis and Opus
 * comments carry. The block is built in field order: type, MIME type, description, width, height,
 * colour depth, palette size, then the image bytes. Helpers append 32-bit big-endian numbers and
 * length-prefixed byte runs, and the finished bytes are base64-encoded into text.
 */
#include "PictureBlock.h"

extern "C" {
#include <libavutil/base64.h>
}

#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

namespace selvane::retune {
namespace {

// The picture types of ID3 and FLAC, in their numbered order, as FFmpeg
// names them in a picture stream's "comment".
constexpr std::string_view kPictureTypes[] = {
    "Other",
    "32x32 pixels 'file icon'",
    "Other file icon",
    "Cover (front)",
    "Cover (back)",
    "Leaflet page",
    "Media (e.g. label side of CD)",
    "Lead artist/lead performer/soloist",
    "Artist/performer",
    "Conductor",
    "Band/Orchestra",
    "Composer",
    "Lyricist/text writer",
    "Recording Location",
    "During recording",
    "During performance",
    "Movie/video screen capture",
    "A bright coloured fish",
    "Illustration",
    "Band/artist logotype",
    "Publisher/Studio logotype",
};
// Index 3 of the table above, since a name's position in it is its type number.
constexpr uint32_t kFrontCover = 3;

uint32_t pictureType(const AVStream &picture)
{
    // Needs an exact match with one of the names; a missing or unmatched comment falls back to
    // front cover.
    if (const AVDictionaryEntry *comment = av_dict_get(picture.metadata, "comment", nullptr, 0))
        for (size_t i = 0; i < std::size(kPictureTypes); ++i)
            if (kPictureTypes[i] == comment->value)
                return static_cast<uint32_t>(i);
    return kFrontCover;
}

void putNumber(std::vector<uint8_t> &block, uint32_t value)
{
    // Most significant byte first: 0x00000102 is appended as 00 01 02 preceded by 00.
    for (int shift = 24; shift >= 0; shift -= 8)
        block.push_back(static_cast<uint8_t>(value >> shift));
}

void putBytes(std::vector<uint8_t> &block, const uint8_t *data, size_t size)
{
    // Each run is its 32-bit length followed by the bytes themselves.
    putNumber(block, static_cast<uint32_t>(size));
    block.insert(block.end(), data, data + size);
}

void putText(std::vector<uint8_t> &block, std::string_view text)
{
    putBytes(block, reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

} // namespace

std::string pictureMimeType(AVCodecID codec)
{
    switch (codec) {
    case AV_CODEC_ID_MJPEG:
        return "image/jpeg";
    case AV_CODEC_ID_PNG:
        return "image/png";
    case AV_CODEC_ID_GIF:
        return "image/gif";
    case AV_CODEC_ID_BMP:
        return "image/bmp";
    case AV_CODEC_ID_WEBP:
        return "image/webp";
    case AV_CODEC_ID_TIFF:
        return "image/tiff";
    default:
        // Unlisted codecs give an empty string, which is written as a zero-length MIME field.
        return {};
    }
}

std::string vorbisCommentPicture(const AVStream &picture)
{
    const AVCodecParameters &format = *picture.codecpar;
    const AVDictionaryEntry *title = av_dict_get(picture.metadata, "title", nullptr, 0);
    std::vector<uint8_t> block;
    putNumber(block, pictureType(picture));
    putText(block, pictureMimeType(format.codec_id));
    putText(block, title ? title->value : "");
    putNumber(block, static_cast<uint32_t>(format.width));
    putNumber(block, static_cast<uint32_t>(format.height));
    putNumber(block, 0); // colour depth: unknown, which readers allow
    putNumber(block, 0); // palette size: none
    putBytes(block, picture.attached_pic.data, static_cast<size_t>(picture.attached_pic.size));

    // AV_BASE64_SIZE counts the terminating zero that av_base64_encode writes.
    std::string text(AV_BASE64_SIZE(block.size()), '\0');
    if (!av_base64_encode(text.data(), static_cast<int>(text.size()), block.data(),
                          static_cast<int>(block.size())))
        return {};
    text.resize(text.size() - 1); // the terminating zero
    return text;
}

} // namespace selvane::retune
