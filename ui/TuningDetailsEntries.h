#pragma once

#include "AnalysisOutcome.h"
#include "AudioInputs.h"
#include "PictureData.h"
#include "TuningDetails.h"

#include <optional>
#include <string>
#include <vector>

namespace selvane {

// One line of the details window's list and the picture it shows.
struct DetailsEntry {
    std::string line; // "song.flac: 432, A4 = 432.07 ± 0.12 Hz, ..."; why it failed
    std::optional<picture::PictureData> picture; // none for a file that failed
};

// A measurement: running (`reference` none yet) or completed.
DetailsEntry measurementEntry(const TuningDetails &details, std::optional<float> reference,
                              const std::string &decimalSeparator);

// A check of files: one entry per file, in the order checked.
std::vector<DetailsEntry> fileCheckEntries(const std::vector<analysis::InputFile> &inputs,
                                           const std::vector<analysis::AnalysisOutcome> &outcomes,
                                           const std::string &decimalSeparator);

} // namespace selvane
