#include "TuningWindow.h"

#include "TuningFollower.h"

#include <algorithm>
#include <cmath>

namespace selvane::listen {
namespace {

constexpr int kFrameStep = kTransformSamples / 4; // a transform every quarter transform

bool firm(const TuningEstimate &estimate)
{
    return estimate.reliable && estimate.uncertaintyCents <= kLargestUncertaintyCents;
}

} // namespace

TuningWindow::TuningWindow(double rate) : rate_(rate), magnitudes_(std::make_unique<SpectrumCells>()) {}

bool TuningWindow::add(const std::vector<int16_t> &samples)
{
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    size_t used = 0;
    for (; pending_.size() - used >= static_cast<size_t>(kTransformSamples); used += kFrameStep) {
        const double start = pendingStart_ + used / rate_;
        transform_.compute(pending_.data() + used, magnitudes_->data());
        window_.addFrame(*magnitudes_, rate_, start);
        recent_.addFrame(*magnitudes_, rate_, start);
        end_ = start + kTransformSamples / rate_;
        forgetBefore(end_ - kWindowSeconds);
        recent_.forgetBefore(end_ - kRecentSeconds);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    pendingStart_ += used / rate_;
    return used > 0;
}

TuningEstimate TuningWindow::estimate()
{
    TuningEstimate whole = window_.estimate();
    if (whole.change) { // the later section holds from the change on
        forgetBefore(windowStart_ + whole.change->atSeconds);
        whole = window_.estimate();
    }
    const TuningEstimate recent = recent_.estimate();
    if (!firm(recent))
        return whole;
    // A window that holds two sections is vague: the recent one stands.
    const double gap = std::abs(recent.cents - whole.cents);
    const bool apart = !firm(whole) ||
                       (gap >= kSmallestGapCents &&
                        gap > kGapSignificance * std::hypot(recent.uncertaintyCents,
                                                            whole.uncertaintyCents));
    if (apart) {
        forgetBefore(end_ - kRecentSeconds);
        return recent;
    }
    return recent.uncertaintyCents < whole.uncertaintyCents ? recent : whole;
}

double TuningWindow::secondsHeld() const { return window_.details().secondsAnalysed; }

void TuningWindow::forgetBefore(double seconds)
{
    window_.forgetBefore(seconds);
    windowStart_ = std::max(windowStart_, seconds);
}

} // namespace selvane::listen
