#pragma once

#include "ListenSession.h"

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
    virtual void listenFailed(const std::string &message) = 0;
};

// Listening at 432 Hz from the window: the same live retuning as
// selvane-listen (its virtual output, its measured tuning), in the
// background of the window. Window thread.
class ListenToggle {
public:
    explicit ListenToggle(ListenControls &controls) : controls_(controls) {}
    ~ListenToggle() { stop(); }

    void toggle(); // the menu item was chosen
    void poll();   // the poll timer ticked
    void stop();   // the window closes or exits: everything is put back
    bool listening() const { return session_ != nullptr; }
    // The tuning followed and the shift now; all zero when not listening.
    listen::ListenStatus status() { return session_ ? session_->status() : listen::ListenStatus{}; }

private:
    ListenControls &controls_;
    std::unique_ptr<listen::ListenSession> session_;
};

} // namespace selvane
