#pragma once

#include "ByteSource.h"

#include <optional>

namespace selvane::analysis {

// The seconds of audio a RIFF WAVE file's header declares: its data
// chunk's byte count over the format's bytes per second. FFmpeg cuts the
// count to the bytes the file holds, so a WAV cut short would otherwise read
// as a shorter complete file. Nothing when the bytes are no such file, or
// when the header leaves the length open (written to a pipe: a count of 0
// or a placeholder near 4 GB). Reads from the start of `bytes`, which must
// be seekable, and leaves them at the start.
std::optional<double> wavDeclaredSeconds(ByteSource &bytes);

} // namespace selvane::analysis
