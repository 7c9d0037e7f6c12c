#pragma once

#include "AnalysisOutcome.h"
#include "AudioInputs.h"
#include "FileCheckSummary.h"
#include "PictureData.h"
#include "TuningDetails.h"

#include <optional>
#include <string>
#include <vector>

namespace selvane {

// A file of a check as the details window's table shows it.
struct DetailsFileRow {
    std::string path;    // the whole path, for the tooltip
    std::string name;    // the file's name
    FileVerdict verdict = FileVerdict::Failed;
    std::string verdictText; // "432", "No432", "No steady pitch", "Silent", "Not analysed: <reason>"
    std::string tuningText;  // "432.07 Hz ± 0.5 cents"; empty without a tuning
    std::string confidenceText; // "83 %"; empty without a tuning
    double a4Hz = 0.0;       // the sort keys; 0 without a tuning
    double confidence = 0.0;
};

// One line of the details window's list and the picture it shows.
struct DetailsEntry {
    std::string line; // "song.flac: 432, A4 = 432.07 ± 0.12 Hz, ..."; why it failed
    std::optional<picture::PictureData> picture; // none for a file that failed
    std::optional<DetailsFileRow> file;          // for a file of a check
};

// A measurement: running (`reference` none yet) or completed.
DetailsEntry measurementEntry(const TuningDetails &details, std::optional<float> reference,
                              const std::string &decimalSeparator);

// A check of files: one entry per file, in the order checked.
std::vector<DetailsEntry> fileCheckEntries(const std::vector<analysis::InputFile> &inputs,
                                           const std::vector<analysis::AnalysisOutcome> &outcomes,
                                           const std::string &decimalSeparator);

} // namespace selvane
