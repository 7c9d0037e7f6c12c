#pragma once

#include "AnalysisOutcome.h"

#include <chrono>
#include <string>

namespace selvane {

enum class HistorySource { Measurement, File };

// One result the window showed: a live measurement of a recording device,
// or one file of a check.
struct HistoryEntry {
    std::string time;   // UTC, ISO 8601 to the second: "2026-05-01T12:34:56Z"
    HistorySource kind = HistorySource::File;
    std::string source; // the device's name, or the file's path
    analysis::Analysis result;
};

// The time as history entries carry it.
std::string historyTime(std::chrono::system_clock::time_point time);

} // namespace selvane
