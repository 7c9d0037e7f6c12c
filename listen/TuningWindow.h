#pragma once

#include "SpectrumTransform.h"
#include "TuningEstimate.h"
#include "TuningEstimator.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace selvane::listen {

// The tuning of a stream's last kWindowSeconds, measured as it passes, with
// a new section followed within about kRecentSeconds rather than averaged
// with the old one: the last kRecentSeconds are estimated apart too, and
// when they firmly tell another tuning than the whole window, or the
// estimator tells a change within it, the window starts again from there.
// Pure logic; one thread (the tuning thread).
class TuningWindow {
public:
    static constexpr double kWindowSeconds = 20.0;
    static constexpr double kRecentSeconds = 8.0;

    explicit TuningWindow(double rate);

    // Takes mono audio; true when a transform of it was measured.
    bool add(const std::vector<int16_t> &samples);
    // The estimate of the section playing now.
    TuningEstimate estimate() const;
    // s of audio the estimate covers.
    double secondsHeld() const;

private:
    const double rate_;
    SpectrumTransform transform_;
    std::unique_ptr<SpectrumCells> magnitudes_;
    TuningEstimator window_;
    TuningEstimator recent_;
    std::vector<int16_t> pending_;
    double pendingStart_ = 0.0; // s: where pending_[0] lies in the stream
    double end_ = 0.0;          // s: where the last frame measured ends
};

} // namespace selvane::listen
