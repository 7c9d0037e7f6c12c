/*
 * Holds the source tuning and the shift from it to the target, and moves a glide towards a target
 * at a set rate. update decides whether an estimate replaces the followed tuning, and shiftCents
 * turns that tuning into cents. PitchGlide spreads each change over kGlideSeconds.
 */
#include "TuningFollower.h"

#include <algorithm>
#include <cmath>

namespace selvane::listen {

// Going from 440 to 432 Hz gives 1200·log2(432/440), about -31.8 cents.
double centsBetween(double fromHz, double toHz) { return 1200.0 * std::log2(toHz / fromHz); }

TuningFollower::TuningFollower(double targetA4, std::optional<double> fixedSourceA4)
    : targetA4_(targetA4), sourceA4_(fixedSourceA4.value_or(kAssumedA4)),
      fixed_(fixedSourceA4.has_value())
{}

bool TuningFollower::update(const TuningEstimate &estimate)
{
    if (fixed_ || !estimate.reliable || estimate.a4Hz <= 0.0 ||
        estimate.uncertaintyCents > kLargestUncertaintyCents)
        return false;
    const bool first = !measured_;
    measured_ = true;
    // After one estimate at 2.0 cents, an estimate at 1.2 counts as better (1.2 <= 1.5). It is
    // then followed even if it moves less than kSmallestChange.
    const bool better = estimate.uncertaintyCents <= kBetterKnown * followedUncertainty_;
    if (!first && !better && std::abs(centsBetween(sourceA4_, estimate.a4Hz)) < kSmallestChange)
        return false;
    sourceA4_ = estimate.a4Hz;
    followedUncertainty_ = estimate.uncertaintyCents;
    return true;
}

double TuningFollower::shiftCents() const { return centsBetween(sourceA4_, targetA4_); }

void PitchGlide::setTarget(double cents)
{
    if (cents == target_)
        return;
    target_ = cents;
    // The rate is fixed when the target is set, so any distance takes kGlideSeconds: 20 cents go
    // at 10 cents per second.
    centsPerSecond_ = std::abs(target_ - current_) / kGlideSeconds;
}

double PitchGlide::advance(double seconds)
{
    const double step = centsPerSecond_ * seconds;
    // The step is clamped at the target, so the glide never overshoots; once there, advance leaves
    // current_ as it is.
    current_ = current_ < target_ ? std::min(target_, current_ + step)
                                  : std::max(target_, current_ - step);
    return current_;
}

} // namespace selvane::listen
