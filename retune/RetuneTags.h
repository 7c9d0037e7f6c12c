#pragma once

#include "FfmpegHandles.h"

#include <string>

namespace selvane::retune {

// The tag key noting a retuning, and its text:
// "A4 441.20 Hz to 432.00 Hz, tempo kept, by selvane-retune".
constexpr const char *kRetuneTagKey = "RETUNED";
std::string retuneNote(double fromHz, double toHz, bool tempoKept);

// Copies the input's tags (the container's and the audio stream's) to the
// output and adds the note: as its own tag where the container takes free
// keys, after the comment in WAV's fixed set of fields. The encoder name is
// the new file's own, so it is not copied.
void copyTags(const AVFormatContext &input, const AVStream &inputStream, AVFormatContext &output,
              AVStream &outputStream, const std::string &note);

} // namespace selvane::retune
