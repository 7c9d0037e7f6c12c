#pragma once

#include "OutputPlan.h"
#include "RetuneJob.h"
#include "RetuneMethod.h"

#include <atomic>
#include <thread>
#include <vector>

namespace selvane {

// Retunes planned files on a thread of its own, leaving a core to the
// caller, so that a window stays responsive; the window's thread asks how
// far it is and takes the outcomes at the end. Destroying it stops the
// files under way (they leave nothing behind) and waits for them.
class BackgroundRetune {
public:
    BackgroundRetune(std::vector<retune::PlannedFile> plan, retune::RetuneMethod method,
                     double toHz);
    ~BackgroundRetune();
    BackgroundRetune(const BackgroundRetune &) = delete;
    BackgroundRetune &operator=(const BackgroundRetune &) = delete;

    const std::vector<retune::PlannedFile> &plan() const { return plan_; }

    // Any thread: of the whole batch, 0..1, within files too.
    double fraction() const { return fraction_.load(); }
    // Any thread: every outcome is in.
    bool done() const { return done_.load(); }

    // The outcomes in plan order, once done().
    const std::vector<retune::RetuneOutcome> &outcomes() const { return outcomes_; }

private:
    const std::vector<retune::PlannedFile> plan_;
    std::vector<retune::RetuneOutcome> outcomes_; // written by the thread until done
    std::atomic<bool> stop_{false};
    std::atomic<double> fraction_{0.0};
    std::atomic<bool> done_{false};
    std::jthread worker_; // last: stopped and joined before the rest goes
};

} // namespace selvane
