// How full the playback is kept, on a simulated playback buffer with a fake
// clock: the output's clock may run faster or slower than the input's, the
// server may not have told the level yet, and stalls empty the buffer.

#include "PlaybackLevel.h"
#include "InputBudget.h"
#include "WakeupJitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

using namespace selvane::listen;

namespace {

constexpr double kRate = 44100.0;
constexpr int kFragment = 441; // 10 ms of input per wake-up
constexpr double kCushion = WakeupJitter::kSmallestCushion;

// The playback stream as the server keeps it: written by the path, drained
// at the output's clock, dry when nothing is left. The path's time ratio
// makes its output a little longer or shorter than its input.
struct SimulatedPlayback {
    double outputClock = 1.0; // output frames played per input frame
    PlaybackLevel level{kRate};
    double buffered = 0.0;  // frames
    double unwritten = 0.0; // the fraction of a frame the time ratio leaves
    int timesDry = 0;
    int checksUntold = 0;     // the first checks find no level yet
    double lastWritten = 0.0; // frames of output written at the last wake-up

    std::optional<double> told()
    {
        if (checksUntold > 0) {
            --checksUntold;
            return checksUntold % 2 ? std::nullopt : std::optional<double>(0.0);
        }
        return buffered / kRate;
    }

    // One wake-up with `inputFrames` of input, then `seconds` of playing.
    void wake(int inputFrames, double seconds = kFragment / kRate)
    {
        if (level.checkDue(inputFrames))
            level.check(told());
        const double output = inputFrames * (1.0 + level.timeCorrection()) + unwritten;
        const int frames = static_cast<int>(output);
        unwritten = output - frames;
        const PlaybackLevel::Write plan = level.planWrite(frames, kCushion);
        lastWritten = plan.cushionFrames + frames - plan.dropFrames;
        buffered += lastWritten;
        play(seconds);
    }

    void play(double seconds)
    {
        buffered -= seconds * kRate * outputClock;
        if (buffered < 0.0) {
            buffered = 0.0;
            ++timesDry;
            level.ranDry();
        }
    }

    void run(double seconds)
    {
        for (double t = 0.0; t < seconds; t += kFragment / kRate)
            wake(kFragment);
    }
    double levelSeconds() const { return buffered / kRate; }
};

TEST(PlaybackLevel, HoldsItsLevelBetweenClocksThatDisagree)
{
    // 0.1 % apart, more than two sound cards drift: unheld, ten minutes
    // would gain or lose 0.6 s.
    for (const double clock : {0.999, 1.0, 1.001}) {
        SimulatedPlayback playback;
        playback.outputClock = clock;
        playback.run(5.0);
        ASSERT_EQ(playback.level.phase(), PlaybackLevel::Phase::Keeping) << clock;
        const double target = playback.level.target();
        EXPECT_NEAR(target, kCushion, 0.015) << clock;
        double farthest = 0.0;
        for (int minute = 0; minute < 10; ++minute) {
            playback.run(60.0);
            farthest = std::max(farthest, std::abs(playback.levelSeconds() - target));
        }
        EXPECT_EQ(playback.timesDry, 0) << clock;
        EXPECT_LT(farthest, 0.025) << clock;
    }
}

TEST(PlaybackLevel, ALevelNotYetToldIsNoLevelToKeep)
{
    // The server's first answers are no level, or a level of 0, which kept
    // as the target would shorten the output until it ran dry.
    SimulatedPlayback playback;
    playback.checksUntold = 4;
    playback.run(5.0);
    ASSERT_EQ(playback.level.phase(), PlaybackLevel::Phase::Keeping);
    EXPECT_GT(playback.level.target(), kCushion / 2);
    playback.run(120.0);
    EXPECT_EQ(playback.timesDry, 0);
    EXPECT_EQ(playback.level.timeCorrection(), 0.0);
}

TEST(PlaybackLevel, ABacklogIsDroppedOnceAndTheOutputGoesOn)
{
    SimulatedPlayback playback;
    playback.run(5.0);
    const double target = playback.level.target();
    playback.buffered += 0.5 * kRate; // a burst of output after a hiccup
    playback.run(2.0);
    EXPECT_NEAR(playback.levelSeconds(), target, 0.02);
    EXPECT_EQ(playback.timesDry, 0);
    EXPECT_GT(playback.lastWritten, 0.0);

    // The server stops telling the level while a drop is under way: the
    // drop ends with the frames it counted.
    playback.buffered += 0.5 * kRate;
    playback.wake(kFragment * 50); // a check plans the drop
    playback.checksUntold = 1000;
    playback.run(2.0);
    EXPECT_GT(playback.lastWritten, 0.0);
    EXPECT_EQ(playback.timesDry, 0);
}

// A stall of the process or the server: nothing is written while the
// output plays on and runs dry, after a backlog was found (the drop under
// way); then the newest 100 ms of input arrive at once, and regular
// wake-ups follow. Sound must be written again, and the level kept.
TEST(PlaybackLevel, AfterAStallTheOutputIsWrittenAgain)
{
    for (const double stall : {0.12, 0.3, 0.5, 1.0, 3.0, 10.0}) {
        SimulatedPlayback playback;
        playback.run(5.0);
        for (int round = 0; round < 3; ++round) {
            playback.buffered += 0.3 * kRate;
            playback.run(0.5); // the drop has been planned and begun
            playback.play(stall);
            playback.wake(kFragment * 10);
            playback.run(3.0);
            EXPECT_GT(playback.lastWritten, 0.0) << stall << " s, round " << round;
            EXPECT_EQ(playback.level.phase(), PlaybackLevel::Phase::Keeping) << stall;
            EXPECT_GT(playback.levelSeconds(), kCushion / 2) << stall;
        }
    }
}

// Whatever happens, a few seconds of regular audio bring the path back to
// writing and holding its level: no state it can be driven into holds.
TEST(PlaybackLevel, EveryStateEndsOnceAudioFlowsAgain)
{
    std::mt19937 random(432);
    for (int trial = 0; trial < 200; ++trial) {
        SimulatedPlayback playback;
        for (int event = 0; event < 100; ++event) {
            switch (random() % 5) {
            case 0:
                playback.wake(static_cast<int>(random() % 8000));
                break;
            case 1:
                playback.play((random() % 3000) / 1000.0);
                break;
            case 2: // at most what the input budget lets pile up
                playback.buffered += random() % static_cast<int>(InputBudget::kLargest * kRate);
                break;
            case 3:
                playback.checksUntold = static_cast<int>(random() % 4);
                break;
            default:
                playback.run((random() % 1000) / 1000.0);
            }
        }
        playback.checksUntold = 0;
        playback.run(3.0);
        const int dry = playback.timesDry;
        playback.run(3.0);
        EXPECT_EQ(playback.level.phase(), PlaybackLevel::Phase::Keeping) << trial;
        EXPECT_GT(playback.lastWritten, 0.0) << trial;
        EXPECT_EQ(playback.timesDry, dry) << trial;
        EXPECT_LE(playback.levelSeconds(),
                  playback.level.target() + PlaybackLevel::kLargestBacklog + 0.01)
            << trial;
    }
}

// Fragments as a monitor hands them: on time, a little fast, late on a busy
// machine, or all at once after a stall.
TEST(InputBudget, PassesAudioThatComesInTimeAndSkipsWhatPiledUp)
{
    for (const double clock : {0.995, 1.0, 1.005}) { // the input's clock against the wall's
        InputBudget budget(0.0);
        double skipped = 0.0;
        for (int i = 1; i <= 60000; ++i) { // ten minutes of 10-ms fragments
            const double now = i * 0.010 / clock + (i % 50 == 0 ? 0.080 : 0.0);
            const double allowed = budget.available(now);
            if (allowed + 0.005 < 0.010)
                skipped += 0.010;
            else
                budget.spend(0.010);
        }
        EXPECT_EQ(skipped, 0.0) << clock;
    }
    InputBudget budget(0.0);
    budget.available(5.0);
    budget.spend(0.010);
    // 3 s piled up in a stall: a tenth of a second of it is worked on.
    EXPECT_NEAR(budget.available(8.0), InputBudget::kLargest, 1e-12);
    budget.spend(InputBudget::kLargest);
    // The catch-up that follows, 3 s in 0.3 s: about as much as time passes.
    double taken = 0.0;
    for (int i = 1; i <= 300; ++i) {
        if (budget.available(8.0 + i * 0.001) >= 0.010) {
            budget.spend(0.010);
            taken += 0.010;
        }
    }
    EXPECT_LE(taken, 0.3 * InputBudget::kFastest + 0.01);
}

TEST(WakeupJitter, SizesTheCushionFromTheLongestRecentGap)
{
    WakeupJitter jitter;
    double now = 0.0;
    for (int i = 0; i < 100; ++i)
        jitter.woke(now += 0.010);
    EXPECT_DOUBLE_EQ(jitter.cushionSeconds(), WakeupJitter::kSmallestCushion);
    jitter.woke(now += 0.080); // a late wake-up on a busy machine
    EXPECT_NEAR(jitter.cushionSeconds(), 0.120, 1e-9);
    jitter.woke(now += 5.0); // a stall: told, not sized for
    EXPECT_NEAR(jitter.cushionSeconds(), 0.120, 1e-9);
    jitter.woke(now += 0.5);
    EXPECT_DOUBLE_EQ(jitter.cushionSeconds(), WakeupJitter::kLargestCushion);
    for (int i = 0; i < 2100; ++i) // 21 s of regular wake-ups forget them
        jitter.woke(now += 0.010);
    EXPECT_DOUBLE_EQ(jitter.cushionSeconds(), WakeupJitter::kSmallestCushion);
}

} // namespace
