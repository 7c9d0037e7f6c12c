#pragma once

#include "FfmpegHandles.h"

#include <string>
#include <vector>

namespace selvane::retune {

// The tag key noting a retuning, and its text:
// "A4 441.20 Hz to 432.00 Hz, tempo kept, by selvane-retune".
constexpr const char *kRetuneTagKey = "RETUNED";
std::string retuneNote(double fromHz, double toHz, bool tempoKept);

// Muxer options for the tags: AIFF (tags and cover) and raw AAC (tags)
// write them as ID3 only when asked. Freed by the caller.
AVDictionary *tagWritingOptions(const AVOutputFormat &muxer);

// Copies the input's tags (the container's and the audio stream's) to the
// output and adds the note: as its own tag where the container takes free
// keys, after the comment where it has a fixed set of fields (WAV's RIFF
// INFO, MP4's iTunes atoms). Keys about the old container and encoder (its
// brand, its encoder's name, its gapless data) are not copied. Returns what
// the output cannot carry, for the user to be told: empty when all is kept.
std::vector<std::string> copyTags(const AVFormatContext &input, const AVStream &inputStream,
                                  AVFormatContext &output, AVStream &outputStream,
                                  const std::string &note);

} // namespace selvane::retune
