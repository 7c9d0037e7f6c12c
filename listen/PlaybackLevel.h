#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace selvane::listen {

// How full the playback stream is kept. Before the first audio, and again
// after the stream ran dry, a cushion of silence goes first, against the
// bursts in which the shift hands out its audio and the jitter of a busy
// machine. The first level checks after it find the level to keep; from
// then on the output is made a little longer or shorter to hold it (two
// sound cards' clocks never agree), and a backlog beyond kLargestBacklog (a
// stall) is dropped from the output at once rather than kept as delay.
//
// Every state ends by itself: the cushion with the next write, the settling
// after kSettlingChecks readings, a drop once the level is down or the
// frames it counted are gone. Running dry starts again from the cushion and
// learns the level anew, so a level learnt wrong never holds for good. Pure
// logic; one thread (the audio thread).
class PlaybackLevel {
public:
    static constexpr double kCheckSeconds = 0.5;        // of input between level checks
    static constexpr int kSettlingChecks = 3;           // readings that find the level to keep
    static constexpr double kTolerance = 0.010;         // s of drift left alone
    static constexpr double kCorrectionPerSecond = 0.2; // time ratio change per second of drift
    static constexpr double kLargestCorrection = 0.002;
    static constexpr double kLargestBacklog = 0.100; // s over the level kept
    // Below this level (s) the output is never made shorter: nearly dry.
    static constexpr double kLowestLevel = 0.010;

    enum class Phase {
        Filling,  // the cushion goes before the next output
        Settling, // finding the level to keep
        Keeping,  // holding it
    };

    explicit PlaybackLevel(double rate) : rate_(rate) {}

    struct Write {
        int cushionFrames = 0; // silence written before the output
        int dropFrames = 0;    // frames left out from the start of the output
    };
    // `outputFrames` of output are about to be written; a cushion, when one
    // is due, of `cushionSeconds`.
    Write planWrite(int outputFrames, double cushionSeconds);

    // `inputFrames` more have passed; true when the level is due a check
    // (every fragment while a backlog is dropped).
    bool checkDue(int inputFrames);
    // The playback latency (s) now; empty when the server has not told it.
    void check(std::optional<double> level);

    void ranDry(); // the playback stream underflowed

    Phase phase() const { return phase_; }
    double timeCorrection() const { return correction_; } // the time ratio's difference from 1
    double target() const { return target_; }             // s; meaningful once Keeping

private:
    double rate_;
    Phase phase_ = Phase::Filling;
    int framesSinceCheck_ = 0;
    int settlingChecks_ = 0;
    double target_ = std::numeric_limits<double>::infinity();
    int64_t framesToDrop_ = 0;
    double correction_ = 0.0;
};

} // namespace selvane::listen
