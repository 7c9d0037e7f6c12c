#pragma once

#include "FfmpegHandles.h"

#include <string>

namespace selvane::retune {

// The tag key noting a retuning, and its text:
// "A4 441.20 Hz to 432.00 Hz, tempo kept, by selvane-retune".
constexpr const char *kRetuneTagKey = "RETUNED";
std::string retuneNote(double fromHz, double toHz, bool tempoKept);

// Muxer options that make the container write every tag it is given
// (MP4 and AIFF write only their known keys otherwise). Freed by the caller.
AVDictionary *tagWritingOptions(const AVOutputFormat &muxer);

// Copies the input's tags (the container's and the audio stream's) to the
// output and adds the note: as its own tag where the container takes free
// keys, after the comment in WAV's fixed set of fields. Keys about the old
// container and encoder (its brand, its encoder's name) are not copied.
void copyTags(const AVFormatContext &input, const AVStream &inputStream, AVFormatContext &output,
              AVStream &outputStream, const std::string &note);

} // namespace selvane::retune
