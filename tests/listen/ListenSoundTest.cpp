// What passes through the virtual output, on a private sound server: it comes
// out of the real output retuned. Dropouts are the benchmark's to count.

#include "ListenAudio.h"
#include "ListenServer.h"

#include "ListenSession.h"
#include "StartError.h"
#include "MusicSignals.h"
#include "TuningFollower.h"
#include "VirtualOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace selvane;
using namespace selvane::listentest;

namespace {

constexpr double kRate = 44100.0;

struct PassCase {
    const char *name;
    bool piece;      // the synthetic piano piece, else a sine at sourceA4
    double sourceA4; // Hz
    std::optional<double> fixedSourceA4;
    double settleSeconds; // heard, at least, before the measured stretch
};

void PrintTo(const PassCase &c, std::ostream *out) { *out << c.name; }

class PassesThrough : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassesThrough, ComesOutOfTheRealOutputAt432)
{
    const PassCase &c = GetParam();
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    listen::ListenOptions options;
    options.fixedSourceA4 = c.fixedSourceA4;
    listen::ListenSession session(options);
    ASSERT_EQ(startError(session), "");

    // The piece loops every 30 s, longer than the test listens.
    StreamPlayer player(listen::kVirtualSinkName,
                        c.piece ? selvane::testing::pianoPiece(c.sourceA4, 30.0)
                                : sine(c.sourceA4, 1.0));
    StreamRecorder recorder("out.monitor");
    // Settled: the tuning taken (measured, unless fixed) and the glide to
    // its shift done, and at least settleSeconds heard.
    const auto settledNow = [&] {
        const listen::ListenStatus now = session.status();
        return (now.measured || now.fixed) &&
               std::abs(now.shiftCents - listen::centsBetween(now.sourceA4, 432.0)) < 0.01;
    };
    ASSERT_TRUE(recorder.waitFor(c.settleSeconds, std::chrono::seconds(30)));
    for (int waited = 0; waited < 30000 && !settledNow(); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(settledNow());
    const size_t from = recorder.samples().size();
    const double measuredSeconds = 6.0;
    // The tracker goes on learning the piece while the stretch plays, so
    // the shift may glide a little within it: the range it took is kept.
    double leastShift = session.status().shiftCents, mostShift = leastShift;
    const size_t until = from + static_cast<size_t>(measuredSeconds * kRate);
    for (int waited = 0; waited < 30000 && recorder.received() < until; waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        leastShift = std::min(leastShift, session.status().shiftCents);
        mostShift = std::max(mostShift, session.status().shiftCents);
    }
    ASSERT_GE(recorder.received(), until) << recorder.error() << player.error();
    const std::vector<int16_t> recorded = recorder.samples();
    const std::span<const int16_t> settled(recorded.begin() + from,
                                           recorded.begin() + from + measuredSeconds * kRate);

    const listen::ListenStatus status = session.status();
    EXPECT_EQ(status.measured, !c.fixedSourceA4.has_value());
    EXPECT_NEAR(centsFrom(c.sourceA4, status.sourceA4), 0.0, 1.5); // the estimate's own error
    if (c.piece) {
        // The output lands where the tuning followed puts it: the estimate's
        // own reading of the piece, moved by the shifts applied, within
        // 0.5 cent or the 95 % interval the few seconds heard allow. The
        // error of the tuning followed is bounded above.
        const double readsAs =
            measureTuning(selvane::testing::pianoPiece(c.sourceA4, 30.0), kRate).a4Hz;
        const TuningEstimate tuning = measureTuning(settled, kRate);
        ASSERT_TRUE(tuning.reliable);
        const double tolerance = std::max(0.5, tuning.uncertaintyCents);
        const double heard = centsFrom(readsAs, tuning.a4Hz);
        EXPECT_GE(heard, leastShift - tolerance) << tuning.a4Hz << " ± " << tolerance << " c";
        EXPECT_LE(heard, mostShift + tolerance) << tuning.a4Hz << " ± " << tolerance << " c";
        EXPECT_NEAR(centsFrom(432.0, tuning.a4Hz), 0.0, 1.5) << tuning.a4Hz;
    } else {
        // The sine's frequency is its tuning: 440 Hz becomes 432 Hz.
        EXPECT_NEAR(centsFrom(432.0, sineFrequency(settled, kRate)), 0.0, 0.5);
    }
}

// Eight channels at 192 kHz would take the shift more than a core: it works
// in stereo at 48 kHz, says so, and the sound still comes out retuned.
TEST(WideOutput, IsListenedToInStereoAt48kHz)
{
    ListenServer server({}, "rate=192000 channels=8");
    ASSERT_TRUE(server.running()) << server.error();
    listen::ListenOptions options;
    options.fixedSourceA4 = 440.0;
    listen::ListenSession session(options);
    ASSERT_EQ(startError(session), "");
    EXPECT_EQ(session.status().formatNote,
              "the output has 8 channels at 192000 Hz; listening in stereo at 48000 Hz");
    StreamPlayer player(listen::kVirtualSinkName, sine(440.0, 1.0));
    StreamRecorder recorder("out.monitor");
    // Heard (the 7.1 output's mono mix holds the stereo a quarter as loud),
    // then two seconds more measured.
    for (int waited = 0; waited < 20000 && rms(recorder.latest(0.5)) < 500.0; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(rms(recorder.latest(0.5)), 500.0) << recorder.error() << player.error();
    ASSERT_TRUE(recorder.waitFor(recorder.received() / kRate + 2.0, std::chrono::seconds(30)));
    const std::vector<int16_t> heard = recorder.latest(2.0);
    EXPECT_NEAR(centsFrom(432.0, sineFrequency(heard, kRate)), 0.0, 0.5)
        << "level " << rms(heard) << ", " << session.status().underruns << " dropouts";
    session.stop();
    EXPECT_EQ(server.sinks(), std::vector<std::string>{"out"});
}

INSTANTIATE_TEST_SUITE_P(
    Tunings, PassesThrough,
    ::testing::Values(PassCase{"Sine440Measured", false, 440.0, std::nullopt, 1.0},
                      PassCase{"Sine440Fixed", false, 440.0, 440.0, 1.0},
                      PassCase{"Piece438_5Measured", true, 438.5, std::nullopt, 8.0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
