#pragma once

#include "AnalysisOutcome.h"

#include <filesystem>
#include <string>

namespace selvane::analysis {

// The path with control characters shown as '?', so that it cannot break
// the line or steer the terminal.
std::string printablePath(const std::filesystem::path &path);

// "<path>: <reason>: <detail>", one line.
std::string failureLine(const std::filesystem::path &path, const Failure &failure);

// "432" or "No432".
const char *verdictLabel(bool verdict432);

} // namespace selvane::analysis
