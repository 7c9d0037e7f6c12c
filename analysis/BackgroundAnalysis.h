#pragma once

#include "AnalysisOptions.h"
#include "AnalysisOutcome.h"
#include "AudioInputs.h"

#include <atomic>
#include <thread>
#include <vector>

namespace selvane::analysis {

// Analyses a batch on a thread of its own, leaving a core to the caller, so
// that a window stays responsive; the window's thread asks how far it is and
// takes the outcomes at the end. Destroying it cancels the work and waits
// for it.
class BackgroundAnalysis {
public:
    BackgroundAnalysis(std::vector<InputFile> inputs, const AnalysisOptions &options);
    ~BackgroundAnalysis() = default; // the thread is stopped and joined
    BackgroundAnalysis(const BackgroundAnalysis &) = delete;
    BackgroundAnalysis &operator=(const BackgroundAnalysis &) = delete;

    const std::vector<InputFile> &inputs() const { return inputs_; }

    // Any thread: of the whole batch, 0..1, within files too.
    double fraction() const { return fraction_.load(); }
    // Any thread: every outcome is in.
    bool done() const { return done_.load(); }

    // The outcomes in input order, once done().
    const std::vector<AnalysisOutcome> &outcomes() const { return outcomes_; }

private:
    const std::vector<InputFile> inputs_;
    std::vector<AnalysisOutcome> outcomes_; // written by the thread until done
    std::atomic<double> fraction_{0.0};
    std::atomic<bool> done_{false};
    std::jthread worker_; // last: stopped and joined before the rest goes
};

} // namespace selvane::analysis
