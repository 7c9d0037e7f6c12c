#pragma once

#include "FfmpegHandles.h"

#include <cstdint>
#include <filesystem>

namespace selvane::retune {

// The bit rate of a lossy audio stream in bit/s: as its header tells, else
// (Opus tells none) measured as its packets' bytes over their duration in
// one pass over the file that reads no other stream. 0 for lossless audio,
// or when it cannot be measured.
int64_t audioBitRate(const std::filesystem::path &file, const AVStream &stream);

} // namespace selvane::retune
