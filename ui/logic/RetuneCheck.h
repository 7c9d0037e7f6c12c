#pragma once

#include "BackgroundRetune.h"
#include "FileCheckControls.h"
#include "MeasurementControls.h"
#include "MeasurementFigures.h"
#include "RetuneMethod.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvane {

// What the user chose to retune, and how.
struct RetuneChoice {
    std::vector<std::filesystem::path> files; // files and folders
    retune::RetuneMethod method = retune::RetuneMethod::KeepTempo;
    // Where the retuned files go; beside each input ("song.432.flac") when empty.
    std::optional<std::filesystem::path> outputFolder;
};

// How a retuning ended.
struct RetuneSummary {
    std::vector<std::filesystem::path> written; // the retuned files, in input order
    std::vector<std::string> failures;          // "<file>: <reason>: <detail>", one a file
                                                // not written (failed, or already at 432 Hz)
};

// Retunes files from the window, as selvane-retune does (its plan of output
// names, safe writing, refusal of audio without a steady pitch), on a
// thread of its own, with the progress bar of a measurement. Runs on the
// window's thread only.
class RetuneCheck {
public:
    RetuneCheck(MeasurementControls &measurement, FileCheckControls &controls);

    void setDecimalSeparator(std::string separator);

    void start(const RetuneChoice &choice);
    // The poll timer: progress, and how it ended once done.
    std::optional<RetuneSummary> poll();
    void cancel(); // Esc: the files under way leave nothing; those done stay
    bool running() const { return work_ != nullptr; }

private:
    void showProgress();

    MeasurementControls &measurement_;
    FileCheckControls &controls_;
    std::unique_ptr<BackgroundRetune> work_;
    std::string decimalSeparator_ = ".";
};

} // namespace selvane
