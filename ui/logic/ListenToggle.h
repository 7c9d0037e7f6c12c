#pragma once

#include "ListenIndicator.h"
#include "ListenSession.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace selvane {

// What the window's "Listen at 432 Hz" item works on.
class ListenControls {
public:
    virtual ~ListenControls() = default;
    virtual void setListenChecked(bool checked) = 0;
    virtual void setListenPollEnabled(bool enabled) = 0;
    virtual void showListenNote(const std::string &text) = 0; // brief, in the hint's place
    // Lasting, in the hint's place while listening; an empty text hides it.
    virtual void showListenIndicator(const ListenIndicator &indicator) = 0;
    virtual void listenFailed(const std::string &message) = 0;
    virtual void warnOfListening(const std::string &line) = 0; // a line for the log
};

// Listening at 432 Hz from the window: the same live retuning as
// selvane-listen (its virtual output, its measured tuning), in the
// background of the window. Starting and stopping talk to the sound server
// on a thread of their own, so the window never waits for it; the poll
// timer picks up the outcome, and renews the indicator once a second.
// Window thread.
class ListenToggle {
public:
    explicit ListenToggle(ListenControls &controls) : controls_(controls) {}
    ~ListenToggle(); // stops listening and waits until everything is put back

    void toggle(); // the menu item was chosen
    void poll();   // the poll timer ticked
    // Stops listening and waits until everything is put back (the process
    // is about to end).
    void stop();
    bool listening() const { return session_ && !starting_.valid(); }
    bool busy() const { return starting_.valid() || stopping_.valid(); }
    // The tuning followed and the shift now; all zero when not listening.
    listen::ListenStatus status()
    {
        return listening() ? session_->status() : listen::ListenStatus{};
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kIndicatorInterval = std::chrono::seconds(1);

    void finishStart();
    void stopInBackground();
    void showIndicator(Clock::time_point now);

    ListenControls &controls_;
    std::unique_ptr<listen::ListenSession> session_;
    std::future<listen::ListenStartOutcome> starting_; // valid while the session starts
    std::future<void> stopping_;        // valid while a session stops
    std::atomic<bool> giveUp_{false}; // a start under way stops waiting for the server
    Clock::time_point indicatorShown_{};
    DropoutWatch dropouts_;
};

} // namespace selvane
