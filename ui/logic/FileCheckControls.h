#pragma once

#include <string>

namespace selvane {

// What a check of dropped files shows beyond the measurement's controls;
// the main window implements it.
class FileCheckControls {
public:
    virtual ~FileCheckControls() = default;

    virtual void showNote(const std::string &text) = 0;        // a short note where the hint shows
    // A note that stays, with `details` as its tooltip, until another note or
    // hint takes its place or a measurement or check begins.
    virtual void showLastingNote(const std::string &text, const std::string &details) = 0;
    virtual void setPollTimerEnabled(bool enabled) = 0;        // ticks FileCheck::poll
    virtual void warn(const std::string &line) = 0;            // one line on standard error
};

} // namespace selvane
