#pragma once

#include "AnalysisOptions.h"
#include "AnalysisOutcome.h"
#include "AudioInputs.h"

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace selvane::analysis {

// Finds the files that paths name (collectInputs: folders are walked) and
// analyses them, on a thread of its own leaving a core to the caller, so
// that a window stays responsive however large or slow a folder is; the
// window's thread asks how far it is and takes the inputs and outcomes at
// the end. Destroying it cancels the work and waits for it.
class BackgroundAnalysis {
public:
    BackgroundAnalysis(std::vector<std::filesystem::path> paths, const AnalysisOptions &options);
    ~BackgroundAnalysis() = default; // the thread is stopped and joined
    BackgroundAnalysis(const BackgroundAnalysis &) = delete;
    BackgroundAnalysis &operator=(const BackgroundAnalysis &) = delete;

    // Any thread: of the whole batch, 0..1, within files too; 0 while the
    // folders are walked.
    double fraction() const { return fraction_.load(); }
    // Any thread: every outcome is in.
    bool done() const { return done_.load(); }

    // The files found, and their outcomes in the same order, once done().
    const std::vector<InputFile> &inputs() const { return inputs_; }
    const std::vector<AnalysisOutcome> &outcomes() const { return outcomes_; }

private:
    std::vector<InputFile> inputs_;         // written by the thread until done
    std::vector<AnalysisOutcome> outcomes_; // likewise
    std::atomic<double> fraction_{0.0};
    std::atomic<bool> done_{false};
    std::jthread worker_; // last: stopped and joined before the rest goes
};

} // namespace selvane::analysis
