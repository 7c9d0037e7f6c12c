// When the output counts as silent while sound comes in: judged over whole
// seconds from what the audio thread took in and sent out.
#include "OutputSilence.h"

#include <gtest/gtest.h>

#include <vector>

using namespace selvane::listen;
using namespace std::chrono_literals;

namespace {

constexpr double kRate = 1000.0; // frames per second, small for the test
const std::vector<float> kSound(200, 0.1f);   // 0.1 s of stereo frames, audible
const std::vector<float> kSilence(200, 0.0f);

struct SilenceCase {
    const char *name;
    int heardTenths; // tenths of a second of sound taken in during the second
    int sentTenths;  // and sent out
    bool silent;
};

void PrintTo(const SilenceCase &c, std::ostream *out) { *out << c.name; }

class Silence : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(Silence, IsJudgedOverASecond)
{
    const SilenceCase &c = GetParam();
    OutputSilence silence(kRate);
    const auto start = OutputSilence::Clock::now();
    EXPECT_FALSE(silence.silentWhileSoundComesIn(start));
    for (int tenth = 0; tenth < 10; ++tenth) {
        silence.heard((tenth < c.heardTenths ? kSound : kSilence).data(), 100, 2);
        silence.sent((tenth < c.sentTenths ? kSound : kSilence).data(), 100, 2);
    }
    EXPECT_FALSE(silence.silentWhileSoundComesIn(start + 500ms)); // not a second yet
    EXPECT_EQ(silence.silentWhileSoundComesIn(start + 1s), c.silent);
    EXPECT_EQ(silence.silentWhileSoundComesIn(start + 1500ms), c.silent); // held
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Silence,
    ::testing::Values(SilenceCase{"SoundPasses", 10, 10, false},
                      SilenceCase{"NothingComesOut", 10, 0, true},
                      SilenceCase{"HalfASecondInNothingOut", 5, 0, true},
                      SilenceCase{"TooLittleInToTell", 4, 0, false},
                      SilenceCase{"NothingComesIn", 0, 0, false},
                      SilenceCase{"ThePathStartsLate", 10, 2, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Silence, EndsOnceSoundComesOutAgain)
{
    OutputSilence silence(kRate);
    const auto start = OutputSilence::Clock::now();
    (void)silence.silentWhileSoundComesIn(start);
    for (int tenth = 0; tenth < 10; ++tenth)
        silence.heard(kSound.data(), 100, 2);
    EXPECT_TRUE(silence.silentWhileSoundComesIn(start + 1s));
    for (int tenth = 0; tenth < 10; ++tenth) {
        silence.heard(kSound.data(), 100, 2);
        silence.sent(kSound.data(), 100, 2);
    }
    EXPECT_FALSE(silence.silentWhileSoundComesIn(start + 2s));
}

} // namespace
