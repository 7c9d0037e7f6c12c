#pragma once

#include "AnalysisOutcome.h"
#include "HistoryEntry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane {

enum class ReportFormat { Csv, JsonLines };

// The format a report file's name asks for: ".csv" or ".jsonl" (also
// ".json", ".ndjson"), in any letter case; none for other names.
std::optional<ReportFormat> reportFormatOf(const std::filesystem::path &path);

// One row of a report: what was measured (a file's path, or the recording
// device's name) and what came out.
struct ReportRow {
    std::filesystem::path source;
    analysis::AnalysisOutcome outcome;
};

std::vector<ReportRow> reportRows(const std::vector<HistoryEntry> &entries);

// Writes the rows as selvane-analyze writes its results, with the same
// writers, under a temporary name first, then replacing `path`. Returns
// why that failed, if it did.
std::optional<std::string> saveReport(const std::filesystem::path &path, ReportFormat format,
                                      const std::vector<ReportRow> &rows);

} // namespace selvane
