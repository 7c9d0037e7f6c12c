/*
 * Checks inputState and planInputChange against a SourceSnapshot built in memory, with no sound
 * server involved. inputState reports each port's flags and volume, and planInputChange turns a
 * request into an error code plus an optional port to activate and an optional volume to set.
 */
#include "SourceInputs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "EngineApi.h"

namespace selvane::engine {
namespace {

// A source with three ports, the second one active, at 80 % volume.
SourceSnapshot threePorts()
{
    SourceSnapshot s;
    s.name = "card";
    s.ports = {{"mic", "Microphone"}, {"line", "Line In"}, {"front", "Front Mic"}};
    // Index 1 is "line", so "mic" and "front" are the inactive ports.
    s.activePort = 1;
    s.volume = 0.8f;
    return s;
}

TEST(SourceInputs, OnlyTheActivePortIsOnAndHasAVolume)
{
    const SourceSnapshot source = threePorts();
    EXPECT_EQ(inputState(source, 0)->flags, ENGINE_INPUT_OFF);
    EXPECT_EQ(inputState(source, 0)->volume, kNoVolume);
    EXPECT_EQ(inputState(source, 1)->flags, 0u);
    EXPECT_FLOAT_EQ(inputState(source, 1)->volume, 0.8f);
    // Index 3 is one past the three ports, and -1 is below them; both give an empty result.
    EXPECT_FALSE(inputState(source, 3));
    EXPECT_FALSE(inputState(source, -1));
    EXPECT_FALSE(inputState(SourceSnapshot{}, 0)) << "a source without ports has no inputs";
}

TEST(SourceInputs, AmplifiedVolumeReadsAsFull)
{
    SourceSnapshot source = threePorts();
    source.volume = 1.5f;
    // A volume above 1, here 1.5, is reported clamped to 1.0.
    EXPECT_EQ(inputState(source, 1)->volume, 1.0f);
}

TEST(SourceInputs, SwitchRequests)
{
    struct Case {
        const char *what;
        int input;
        uint32_t flags;
        float volume;
        EngineError error;
        std::optional<std::string> activate;
        std::optional<float> volumeSet;
    };
    // In these rows -1.0f always comes with no volume to set, while -0.5f is rejected, so -1.0f is
    // the request that leaves the volume alone. Flags of 0 ask for a volume change only, which is
    // allowed just on the active port, and turning the active port off is refused.
    const Case cases[] = {
        {"on, inactive port", 2, ENGINE_INPUT_ON, -1.0f, ENGINE_OK, "front", {}},
        {"on, active port", 1, ENGINE_INPUT_ON, -1.0f, ENGINE_OK, {}, {}},
        {"off, inactive port", 0, ENGINE_INPUT_OFF, -1.0f, ENGINE_OK, {}, {}},
        {"off, active port", 1, ENGINE_INPUT_OFF, -1.0f, ENGINE_ERROR_NOT_AVAILABLE, {}, {}},
        {"volume, active port", 1, 0, 0.5f, ENGINE_OK, {}, 0.5f},
        {"on with volume", 0, ENGINE_INPUT_ON, 0.25f, ENGINE_OK, "mic", 0.25f},
        {"volume, inactive port", 0, 0, 0.5f, ENGINE_ERROR_NOT_AVAILABLE, {}, {}},
        {"input past the last", 3, ENGINE_INPUT_ON, -1.0f, ENGINE_ERROR_PARAMETER, {}, {}},
        {"negative input", -1, ENGINE_INPUT_ON, -1.0f, ENGINE_ERROR_PARAMETER, {}, {}},
        {"on and off", 0, ENGINE_INPUT_ON | ENGINE_INPUT_OFF, -1.0f, ENGINE_ERROR_PARAMETER, {}, {}},
        {"unknown flag", 0, 0x40000, -1.0f, ENGINE_ERROR_PARAMETER, {}, {}},
        {"volume above 1", 1, 0, 1.5f, ENGINE_ERROR_PARAMETER, {}, {}},
        {"volume NaN", 1, 0, std::nanf(""), ENGINE_ERROR_PARAMETER, {}, {}},
        {"volume -0.5", 1, 0, -0.5f, ENGINE_ERROR_PARAMETER, {}, {}},
    };
    // Each case plans against a fresh snapshot, so no case depends on another.
    for (const Case &c : cases) {
        const InputChange change = planInputChange(threePorts(), c.input, c.flags, c.volume);
        EXPECT_EQ(change.error, c.error) << c.what;
        EXPECT_EQ(change.activatePort, c.activate) << c.what;
        EXPECT_EQ(change.volume, c.volumeSet) << c.what;
    }
}

} // namespace
} // namespace selvane::engine
