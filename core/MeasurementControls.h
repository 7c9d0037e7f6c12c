#pragma once

#include "TuningEstimate.h"

#include <string>

namespace selvane {

// What a completed measurement found, for a record of it.
struct MeasurementResult {
    float reference = 0.0f; // Hz, the reference the search found
    bool referenceVerdict432 = false; // the search's own verdict
    bool verdict432 = false;          // the verdict the badge shows
    TuningEstimate tuning;
    int transforms = 0;     // transforms summed
    double seconds = 0.0;   // audio those transforms cover
};

// The hint label's text while no recording device is open.
constexpr const char *kSelectInputHint = "Select Input please....";

// The controls the measurement cycle sets; the main window implements them.
class MeasurementControls {
public:
    virtual ~MeasurementControls() = default;

    virtual void setStartEnabled(bool enabled) = 0;          // CmdStart
    virtual void setStopEnabled(bool enabled) = 0;           // CmdStop
    virtual void setMeasureTimerEnabled(bool enabled) = 0;   // Timer1
    virtual void setMeasureTimerInterval(int milliseconds) = 0;
    virtual void showProgressBar() = 0;                      // ProgBar
    virtual float progressValue() const = 0;
    virtual void setProgressValue(float value) = 0;
    virtual float progressMaximum() const = 0;
    virtual void setProgressMaximum(float maximum) = 0;
    virtual void setProgressText(const std::string &text) = 0;  // labelProgress
    virtual void setFrequencyText(const std::string &text) = 0; // labelFreq
    virtual void setBadge432Visible(bool visible) = 0;          // Img432
    virtual void setBadgeNo432Visible(bool visible) = 0;        // Img432No
    virtual void setNoLabelVisible(bool visible) = 0;           // LblNo

    // The tooltip of both badges (Img432, Img432No with LblNo): the tuning
    // estimate and the reference found, set when a measurement completes.
    virtual void setBadgeToolTip(const std::string &text) = 0;
    // Label4(4): shows kSelectInputHint (Start found no recording channel).
    virtual void showSelectInputHint() = 0;
    // Told once the verdict shows; keeping a record is the window's choice.
    virtual void measurementCompleted(const MeasurementResult &) {}
};

} // namespace selvane
