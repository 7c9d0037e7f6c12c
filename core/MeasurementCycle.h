#pragma once

#include "DetectorState.h"
#include "MeasurementAudio.h"
#include "MeasurementControls.h"
#include "TuningEstimator.h"

#include <string>

namespace selvane {

// Adds one transform's magnitudes into the running sum, cell by cell, each
// sum rounded to float. Every analysis path sums with this.
void addSpectrum(SpectrumCells &spectrumSum, const SpectrumCells &spectrumFrame);

// The measurement's length in bytes from the engine's byte count of
// captureSeconds, clamped to 1..INT32_MAX so it never wraps.
int32_t targetByteCount(uint64_t engineBytes);

// Start, Stop and the measurement tick: collects one spectrum per tick while
// enough audio waits, and at the end searches the reference and shows the
// verdict, with the tuning estimate of the same spectra in the badge's
// tooltip. Runs on the window's thread only.
class MeasurementCycle {
public:
    MeasurementCycle(DetectorState &state, MeasurementAudio &audio,
                     MeasurementControls &controls);

    // The decimal separator of the user's locale, used in both labels.
    void setDecimalSeparator(std::string separator);

    void applyStartupDefaults(); // captureSeconds 20, Timer1 interval 1 ms
    void start();                // CmdStart
    void stop();                 // CmdStop
    void tick();                 // Timer1

private:
    void complete();
    void fitProgressRange(int32_t targetBytes);

    DetectorState &state_;
    MeasurementAudio &audio_;
    MeasurementControls &controls_;
    std::string decimalSeparator_ = ".";
    // Fed every spectrum the sum gets and cleared with it, so that it hears
    // the same audio as the search.
    TuningEstimator tuning_;
};

} // namespace selvane
