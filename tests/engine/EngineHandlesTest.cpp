// Bad handles, closed handles and bad arguments fail cleanly with a code.

#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "PulseServer.h"

namespace selvane::testing {
namespace {

class EngineHandles : public ::testing::Test {
protected:
    // A single sine source is enough here, since the tests only need a device that can be opened
    // and started.
    PulseServer server{{"module-sine-source source_name=sine rate=44100"}};

    // The engine's first call waits a bounded time for the server's list;
    // a loaded machine may take longer, so the tests wait for the source.
    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(eventually([] { return deviceNumber("sine") >= 0; }));
    }
    // Closes the device after each test, whatever state the test left it in.
    void TearDown() override { BASS_RecordFree(); }
};

// Every channel call with `handle` fails with ENGINE_ERROR_HANDLE.
void expectEveryChannelCallFails(uint32_t handle)
{
    SCOPED_TRACE("handle " + std::to_string(handle));
    // The spectrum is sentinel-filled and the level starts at −1, so any write made by a failing
    // call shows in the comparisons at the end.
    std::vector<float> spectrum = sentinelSpectrum();
    ChannelInfo info{};
    float level = -1.0f;
    struct Call {
        const char *what;
        bool failed;
    };
    // All five calls run, in order, while the array is built. The error code checked afterwards is
    // the one left by the last call, Seconds2Bytes.
    const Call calls[] = {
        {"bytes waiting", BASS_ChannelGetData(handle, nullptr, 0) == ENGINE_DATA_FAILED},
        {"spectrum",
         BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM) == ENGINE_DATA_FAILED},
        {"level", BASS_ChannelGetLevelEx(handle, &level, 0.1f, 17) == 0},
        {"info", BASS_ChannelGetInfo(handle, &info) == 0},
        {"seconds", BASS_ChannelSeconds2Bytes(handle, 1.0) == UINT64_MAX},
    };
    for (const Call &call : calls)
        EXPECT_TRUE(call.failed) << call.what;
    // Failing calls must write nothing, so both outputs must still hold their starting values.
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_HANDLE);
    EXPECT_EQ(spectrum, sentinelSpectrum());
    EXPECT_EQ(level, -1.0f);
}

TEST_F(EngineHandles, BadAndClosedHandlesFail)
{
    const uint32_t handle = openAndStart("sine");
    ASSERT_NE(handle, 0u);
    // The bad handles are 0, 1, the number after the live handle, and the value GetData returns on
    // failure.
    for (uint32_t bad : {0u, 1u, handle + 1, ENGINE_DATA_FAILED})
        expectEveryChannelCallFails(bad);

    // Free ends the recording, so its handle turns bad like any other.
    BASS_RecordFree();
    expectEveryChannelCallFails(handle);

    const uint32_t next = openAndStart("sine");
    ASSERT_NE(next, 0u);
    EXPECT_NE(next, handle) << "a closed handle never comes back to life";
    expectEveryChannelCallFails(handle);
    EXPECT_NE(BASS_ChannelGetData(next, nullptr, 0), ENGINE_DATA_FAILED);
}

TEST_F(EngineHandles, StartNeedsAnOpenDeviceAndTheOneFormat)
{
    // Before Init there is no device, so even a valid format fails with ENGINE_ERROR_NOT_OPEN.
    EXPECT_EQ(BASS_RecordStart(kRate, 1, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_NOT_OPEN);

    ASSERT_EQ(BASS_RecordInit(deviceNumber("sine")), 1);
    struct Case {
        const char *what;
        uint32_t rate, channels, flags;
        void *proc;
        int error;
    };
    int callback = 0;
    // Each case changes one argument of the call that succeeds below. Format faults give
    // ENGINE_ERROR_FORMAT, and a non-null callback gives ENGINE_ERROR_PARAMETER.
    const Case cases[] = {
        {"stereo", kRate, 2, 0, nullptr, ENGINE_ERROR_FORMAT},
        {"no channels", kRate, 0, 0, nullptr, ENGINE_ERROR_FORMAT},
        {"rate 0", 0, 1, 0, nullptr, ENGINE_ERROR_FORMAT},
        {"absurd rate", 100'000'000, 1, 0, nullptr, ENGINE_ERROR_FORMAT},
        {"float samples or other flags", kRate, 1, 0x100, nullptr, ENGINE_ERROR_FORMAT},
        {"a callback", kRate, 1, 0, &callback, ENGINE_ERROR_PARAMETER},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BASS_RecordStart(c.rate, c.channels, c.flags, c.proc, nullptr), 0u) << c.what;
        EXPECT_EQ(BASS_ErrorGetCode(), c.error) << c.what;
    }

    const uint32_t handle = BASS_RecordStart(kRate, 1, 0, nullptr, nullptr);
    ASSERT_NE(handle, 0u);
    // Only one recording runs per open device: a second Start fails with ENGINE_ERROR_BUSY and
    // leaves the first one running.
    EXPECT_EQ(BASS_RecordStart(kRate, 1, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_BUSY);
    EXPECT_NE(BASS_ChannelGetData(handle, nullptr, 0), ENGINE_DATA_FAILED) << "still recording";
}

TEST_F(EngineHandles, BadArgumentsOnALiveChannelFail)
{
    const uint32_t handle = openAndStart("sine");
    ASSERT_NE(handle, 0u);
    float level = 0.0f;
    struct Case {
        const char *what;
        bool failed;
    };
    // Every case runs while the array is built, and each must fail. The error code is checked only
    // after the last case, a null info pointer. The level cases cover a null output, a zero or NaN
    // window, and flags outside the known ones.
    const Case cases[] = {
        {"spectrum into no buffer",
         BASS_ChannelGetData(handle, nullptr, ENGINE_DATA_SPECTRUM) == ENGINE_DATA_FAILED},
        {"unknown request",
         BASS_ChannelGetData(handle, &level, 0x40000004) == ENGINE_DATA_FAILED},
        {"level into no buffer", BASS_ChannelGetLevelEx(handle, nullptr, 0.1f, 17) == 0},
        {"level of no time", BASS_ChannelGetLevelEx(handle, &level, 0.0f, 17) == 0},
        {"level of NaN seconds", BASS_ChannelGetLevelEx(handle, &level, std::nanf(""), 17) == 0},
        {"level, unknown flags", BASS_ChannelGetLevelEx(handle, &level, 0.1f, 0x100) == 0},
        {"info into nothing", BASS_ChannelGetInfo(handle, nullptr) == 0},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(c.failed) << c.what;
    }
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_PARAMETER);
    EXPECT_NE(BASS_ChannelGetData(handle, nullptr, 0), ENGINE_DATA_FAILED) << "still recording";
}

} // namespace
} // namespace selvane::testing
