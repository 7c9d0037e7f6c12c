#pragma once

#include "FfmpegHandles.h"

#include <string>

namespace selvane::retune {

// The MIME type of a picture codec ("image/jpeg"), empty for codecs that
// are no usual cover picture.
std::string pictureMimeType(AVCodecID codec);

// An attached picture as the base64 FLAC picture block that Vorbis and Opus
// comments carry under METADATA_BLOCK_PICTURE: its type (from the
// stream's "comment", as FFmpeg names ID3 picture types; front cover when
// unknown), MIME type, description (its "title"), size and data.
std::string vorbisCommentPicture(const AVStream &picture);

// The comment key of such a block.
constexpr const char *kVorbisPictureKey = "METADATA_BLOCK_PICTURE";

} // namespace selvane::retune
