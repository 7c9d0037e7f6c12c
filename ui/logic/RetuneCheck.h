#pragma once

#include "BackgroundRetune.h"
#include "FileCheckControls.h"
#include "MeasurementControls.h"
#include "MeasurementFigures.h"
#include "RetuneMethod.h"
#include "RetuneSummary.h"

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
    RetuneTargets targets{kTargetA4, std::nullopt};
};

// Retunes files from the window, as selvane-retune does (its plan of output
// names, safe writing; audio without a steady pitch left alone unless a
// tuning is assumed for it), on a thread of its own, with the progress bar
// of a measurement; the summary tells it in the window's words. Runs on the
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
    std::string targetLabel_; // "432": the target of the retuning under way
};

} // namespace selvane
