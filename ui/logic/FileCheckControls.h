#pragma once

#include "AnalysisOutcome.h"
#include "AudioInputs.h"

#include <string>
#include <vector>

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
    // Every input of a finished check with its outcome, in input order.
    virtual void filesChecked(const std::vector<analysis::InputFile> &inputs,
                              const std::vector<analysis::AnalysisOutcome> &outcomes) = 0;
};

} // namespace selvane
