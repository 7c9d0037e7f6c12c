#pragma once

#include "BackgroundAnalysis.h"
#include "FileCheckControls.h"
#include "MeasurementControls.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace selvane {

// Checks files dropped on the main window with the file analysis, on a
// thread of its own, and shows the outcome as a measurement's: the progress
// bar while it runs, then the badge of the last file analysed with a
// tooltip naming the files, their verdicts and tuning, or why they failed;
// when none could be analysed, a lasting note with the reasons. Runs on the
// window's thread only.
class FileCheck {
public:
    FileCheck(MeasurementControls &measurement, FileCheckControls &controls);

    void setDecimalSeparator(std::string separator);

    // Files and folders dropped on the window; the folders are walked on the
    // check's thread. The window decides whether a check may begin (see
    // WindowWork.h); this one refuses only while it runs already. Tells
    // whether the check began.
    bool drop(const std::vector<std::filesystem::path> &paths);
    void poll();   // the poll timer: progress, and the outcome once done
    void cancel(); // Esc: ends the check without a verdict
    bool running() const { return analysis_ != nullptr; }

    // The last check that ran to its end: its files and their outcomes, in
    // the order given, kept until the next one ends.
    const std::vector<analysis::InputFile> &checkedInputs() const { return checkedInputs_; }
    const std::vector<analysis::AnalysisOutcome> &checkedOutcomes() const { return checkedOutcomes_; }

private:
    void showProgress();
    void finish();

    MeasurementControls &measurement_;
    FileCheckControls &controls_;
    std::unique_ptr<analysis::BackgroundAnalysis> analysis_;
    std::string decimalSeparator_ = ".";
    std::vector<analysis::InputFile> checkedInputs_;
    std::vector<analysis::AnalysisOutcome> checkedOutcomes_;
};

} // namespace selvane
