/*
 * Cuts incoming mono audio into overlapping transforms and feeds each spectrum to two estimators,
 * one over the last kWindowSeconds and one over the last kRecentSeconds. estimate reports the
 * recent one when it is firm and firmer than the whole.
 */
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

TuningWindow::TuningWindow(double rate)
    : rate_(rate), magnitudes_(std::make_unique<SpectrumCells>())
{}

bool TuningWindow::add(const std::vector<int16_t> &samples)
{
    pending_.insert(pending_.end(), samples.begin(), samples.end());
    size_t used = 0;
    // A transform of kTransformSamples starts every quarter of one, so neighbours overlap by three
    // quarters. Samples short of a full transform wait in pending_ for the next call.
    for (; pending_.size() - used >= static_cast<size_t>(kTransformSamples); used += kFrameStep) {
        // Times are in seconds from the first sample ever added.
        const double start = pendingStart_ + used / rate_;
        transform_.compute(pending_.data() + used, magnitudes_->data());
        window_.addFrame(*magnitudes_, rate_, start);
        recent_.addFrame(*magnitudes_, rate_, start);
        end_ = start + kTransformSamples / rate_;
        window_.forgetBefore(end_ - kWindowSeconds);
        recent_.forgetBefore(end_ - kRecentSeconds);
    }
    // Only the samples before the next transform's start are dropped, so the overlap stays for the
    // next call.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    pendingStart_ += used / rate_;
    return used > 0;
}

TuningEstimate TuningWindow::estimate() const
{
    const TuningEstimate whole = window_.estimate();
    const TuningEstimate recent = recent_.estimate();
    // When the whole window is not reliable, a firm recent estimate is taken on its own.
    const bool recentFirmer = !whole.reliable || recent.uncertaintyCents < whole.uncertaintyCents;
    return firm(recent) && recentFirmer ? recent : whole;
}

double TuningWindow::secondsHeld() const { return window_.details().secondsAnalysed; }

} // namespace selvane::listen
