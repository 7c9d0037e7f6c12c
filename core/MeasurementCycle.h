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
    // CmdStart; with no live channel only shows the hint. The measurement
    // hears the audio recorded from Start on: what the channel buffered
    // before is taken out and dropped.
    void start();
    // CmdStop, and a measurement ended by a lost input: the audio heard so
    // far is discarded, so that the next verdict hears its own audio only.
    void stop();
    void tick();                 // Timer1
    // From Start until Stop or completion.
    bool measuring() const { return measuring_; }

    // The running measurement's tuning so far (empty before the first
    // transform), for a window that follows it live.
    TuningDetails tuningSoFar() const { return tuning_.details(); }
    // The last completed measurement's tuning and the reference it found,
    // kept until the next one completes.
    const TuningDetails &completedTuning() const { return completedTuning_; }
    float completedReference() const { return completedReference_; }

private:
    void addToTuning(double sampleRate);
    void complete();
    void discardRecordedBefore(uint32_t waitingBytes);
    void discardAudio();
    void fitProgressRange(int32_t targetBytes);

    DetectorState &state_;
    MeasurementAudio &audio_;
    MeasurementControls &controls_;
    std::string decimalSeparator_ = ".";
    // Fed every spectrum the sum gets, and the quarter-rate transforms
    // overlapping them by quarters, and cleared with it, so that it hears the same audio as
    // the search wherever the transforms cut it.
    TuningEstimator tuning_;
    bool measuring_ = false;
    int transformsTaken_ = 0; // of the running measurement
    SpectrumCells overlapFrame_{};
    TuningDetails completedTuning_;
    float completedReference_ = 0.0f; // Hz
};

} // namespace selvane
