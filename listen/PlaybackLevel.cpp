#include "PlaybackLevel.h"

#include <algorithm>
#include <cmath>

namespace selvane::listen {

PlaybackLevel::Write PlaybackLevel::planWrite(int outputFrames, double cushionSeconds)
{
    Write write;
    if (outputFrames <= 0)
        return write;
    if (phase_ == Phase::Filling) {
        write.cushionFrames = static_cast<int>(std::lround(cushionSeconds * rate_));
        phase_ = Phase::Settling;
        settlingChecks_ = 0;
        target_ = std::numeric_limits<double>::infinity();
        framesSinceCheck_ = 0;
    }
    write.dropFrames = static_cast<int>(std::min<int64_t>(framesToDrop_, outputFrames));
    framesToDrop_ -= write.dropFrames;
    return write;
}

bool PlaybackLevel::checkDue(int inputFrames)
{
    if (phase_ == Phase::Filling)
        return false;
    framesSinceCheck_ += inputFrames;
    if (framesToDrop_ == 0 && framesSinceCheck_ < kCheckSeconds * rate_)
        return false;
    framesSinceCheck_ = 0;
    return true;
}

// The level to keep is the lowest of the settling readings, so that a stall
// at the start is not kept as delay. A level of zero or none is a reading
// the server has not made yet, never a level to keep.
void PlaybackLevel::check(std::optional<double> level)
{
    if (phase_ == Phase::Filling || !level || *level <= 0.0)
        return;
    if (phase_ == Phase::Settling) {
        target_ = std::min(target_, *level);
        if (++settlingChecks_ >= kSettlingChecks)
            phase_ = Phase::Keeping;
        return;
    }
    // A drop under way aims anew at each check, as what it counted may
    // have gone while the output went unwritten (a stall).
    const double drift = *level - target_;
    if (framesToDrop_ > 0 || drift > kLargestBacklog)
        framesToDrop_ = std::max<int64_t>(0, std::llround(drift * rate_));
    correction_ =
        std::abs(drift) < kTolerance
            ? 0.0
            : std::clamp(-drift * kCorrectionPerSecond, -kLargestCorrection, kLargestCorrection);
    if (*level < kLowestLevel)
        correction_ = std::max(correction_, 0.0);
}

void PlaybackLevel::ranDry()
{
    phase_ = Phase::Filling;
    framesToDrop_ = 0;
    correction_ = 0.0;
}

} // namespace selvane::listen
