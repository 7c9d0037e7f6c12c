#pragma once

#include "MeasurementFigures.h"
#include "OutputPlan.h"
#include "RetuneJob.h"
#include "RetuneMethod.h"

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace selvane {

// Which tuning a file of a retuning from the window was moved from.
enum class RetunedFrom {
    Measured,      // its own, as measured (or it failed before that was known)
    Assumed,       // it has no steady pitch; the tuning the user gave for such files
    NoSteadyPitch, // it has no steady pitch and no tuning was given: left alone
    Silent,        // nothing but silence: left alone
};

// How one file of a retuning from the window went.
struct FileRetuning {
    RetunedFrom from = RetunedFrom::Measured;
    std::optional<retune::RetuneOutcome> outcome; // none when left alone for its tuning
};

// What the window asks of a retuning beyond the files.
struct RetuneTargets {
    double toHz = kTargetA4;             // the tuning of A4 to retune to
    std::optional<double> assumedFromHz; // for files without a steady pitch; else left alone
};

// Retunes planned files on a thread of its own, leaving a core to the
// caller, so that a window stays responsive; the window's thread asks how
// far it is and takes the outcomes at the end. Each file is measured here
// first, so that silence and audio without a steady pitch are told apart
// and the latter can take the tuning the user assumes; then it is retuned
// from that tuning. Destroying it stops the files under way (they leave
// nothing behind) and waits for them.
class BackgroundRetune {
public:
    BackgroundRetune(std::vector<retune::PlannedFile> plan, retune::RetuneMethod method,
                     RetuneTargets targets);
    ~BackgroundRetune();
    BackgroundRetune(const BackgroundRetune &) = delete;
    BackgroundRetune &operator=(const BackgroundRetune &) = delete;

    const std::vector<retune::PlannedFile> &plan() const { return plan_; }

    // Any thread: of the whole batch, 0..1, within files too.
    double fraction() const { return fraction_.load(); }
    // Any thread: every outcome is in.
    bool done() const { return done_.load(); }

    // The outcomes in plan order, once done().
    const std::vector<FileRetuning> &outcomes() const { return outcomes_; }

private:
    const std::vector<retune::PlannedFile> plan_;
    std::vector<FileRetuning> outcomes_; // written by the thread until done
    std::atomic<bool> stop_{false};
    std::atomic<double> fraction_{0.0};
    std::atomic<bool> done_{false};
    std::jthread worker_; // last: stopped and joined before the rest goes
};

} // namespace selvane
