#pragma once

#include "AnalysisOutcome.h"

#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

namespace selvane::analysis {

// One file to analyse, or an input already known to fail (a folder that
// cannot be read, a folder without audio files, a skipped entry).
struct InputFile {
    std::filesystem::path path;
    std::optional<Failure> failure;
};

// The extensions audio files carry, lower case with the dot: ".flac", ...
std::span<const std::string_view> audioExtensions();

// Whether the file's name ends in an extension audio files carry
// (.wav, .flac, .mp3, .ogg, .opus, .m4a, .aiff, ...), in any letter case.
bool hasAudioExtension(const std::filesystem::path &path);

// The files the command line names, in its order. A named file stays as it
// is, audio or not, so that a wrong one is reported. A folder becomes the
// audio files below it, recursively and sorted by path in natural order
// ("t2" before "t10", see NaturalOrder.h); other files, hidden
// entries (names starting with ".") and links to folders are passed over.
// Entries named as audio files that are no regular file (a pipe, a link to
// nothing) are kept as failures. Once `stop` is requested the listing ends
// with what it has found.
std::vector<InputFile> collectInputs(const std::vector<std::filesystem::path> &arguments,
                                     std::stop_token stop = {});

} // namespace selvane::analysis
