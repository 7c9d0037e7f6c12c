#pragma once

#include "OutputPlan.h"
#include "RetuneJob.h"

#include <filesystem>
#include <string>
#include <vector>

namespace selvane::cli {

// What one input came to: its planned output and the outcome.
struct RetuneLine {
    const std::filesystem::path &input;
    const std::filesystem::path &output;
    const retune::RetuneRequest &request;
    const retune::RetuneOutcome &outcome;
};

// "song.flac: 441.2 Hz -> 432.0 Hz (-36.5 cents), written song.432.flac".
// The second tuning is the one measured in the output. Empty for a failure.
// A file already at the target: "song.flac: 432.1 Hz, already within 0.5
// cents of 432 Hz; not written (--force writes it)".
std::string resultText(const RetuneLine &line);

// "left out 3 files found in the folders: 2 inside the output folder, 1
// tagged as retuned; ...", for a non-empty list.
std::string leftOutNote(const std::vector<retune::LeftOutFile> &files);

// {"path":...,"written":false,"skipped":"inside the output folder"}
std::string leftOutJson(const retune::LeftOutFile &file);

// "song.flac: exists: song.432.flac already exists; --force replaces it".
std::string failureText(const std::filesystem::path &input, const retune::RetuneFailure &failure);

// One JSON object, for results and failures alike.
std::string resultJson(const RetuneLine &line);

} // namespace selvane::cli
