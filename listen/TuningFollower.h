#pragma once

#include "MeasurementFigures.h"
#include "TuningEstimate.h"

#include <optional>

namespace selvane::listen {

constexpr double kAssumedA4 = kConcertA4; // Hz, until the first reliable estimate
constexpr double kSmallestChange = 1.0;   // cents: smaller changes are ignored
// cents either side: a vaguer estimate is not followed (the first seconds
// of a piece can read several hertz off)
constexpr double kLargestUncertaintyCents = 2.0;
// An estimate known this much better (its uncertainty over the followed
// one's) is followed however little it moves: a section's first firm
// estimate is its vaguest, and the shift converges on the best.
constexpr double kBetterKnown = 0.75;
constexpr double kGlideSeconds = 2.0; // a change of shift takes this long

// Which tuning the audio is taken to have, and so the shift that brings it
// to the target: a fixed one, or the measured one. A measured tuning is
// followed only when the estimate is reliable, known within
// kLargestUncertaintyCents, and differs by at least kSmallestChange from the
// tuning followed or is known kBetterKnown better; until then the given
// or assumed tuning holds. Pure logic; one thread.
class TuningFollower {
public:
    TuningFollower(double targetA4, std::optional<double> fixedSourceA4);

    // Takes a new estimate of the audio's tuning; true when the source
    // tuning followed changed.
    bool update(const TuningEstimate &estimate);

    double sourceA4() const { return sourceA4_; }
    bool measured() const { return measured_; } // a reliable estimate is followed
    bool fixed() const { return fixed_; }
    double shiftCents() const; // from the source tuning to the target, negative down

private:
    double targetA4_;
    double sourceA4_;
    bool fixed_;
    bool measured_ = false;
    double followedUncertainty_ = 0.0; // cents, of the estimate followed
};

// The shift applied to the audio, moving linearly to each new target over
// kGlideSeconds so that a change is heard as a slow glide, not a jump. Pure
// logic; one thread.
class PitchGlide {
public:
    explicit PitchGlide(double cents) : current_(cents), target_(cents) {}

    void setTarget(double cents); // a new target starts a new glide
    // Moves `seconds` further along the glide; the shift now, in cents.
    double advance(double seconds);
    double current() const { return current_; }

private:
    double current_;
    double target_;
    double centsPerSecond_ = 0.0;
};

double centsBetween(double fromHz, double toHz);

} // namespace selvane::listen
