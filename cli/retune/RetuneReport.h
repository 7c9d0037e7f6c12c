#pragma once

#include "RetuneJob.h"

#include <filesystem>
#include <string>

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
std::string resultText(const RetuneLine &line);

// "song.flac: exists: song.432.flac already exists; --force replaces it".
std::string failureText(const std::filesystem::path &input, const retune::RetuneFailure &failure);

// One JSON object, for results and failures alike.
std::string resultJson(const RetuneLine &line);

} // namespace selvane::cli
