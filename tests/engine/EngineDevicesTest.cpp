// Devices, opening and closing, and inputs, against a private PulseAudio
// server, through the exported functions of bass.dll.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "PulseServer.h"

namespace selvane::testing {
namespace {

// One listed device. The defaulted == lets whole lists be compared in a single EXPECT_EQ.
struct Listed {
    std::string name, driver;
    uint32_t flags;
    bool operator==(const Listed &) const = default;
};

// Asks for numbers from 0 upward until the engine refuses one, so the error code left afterwards
// is the one for the first number past the end.
std::vector<Listed> listDevices()
{
    std::vector<Listed> devices;
    DeviceInfo info{};
    for (uint32_t n = 0; BASS_RecordGetDeviceInfo(n, &info); ++n)
        devices.push_back({info.name, info.driver, info.flags});
    return devices;
}

// Each test gets its own server: a null sink whose monitor becomes a device, and two sine sources.
// SetUp makes sine440 the default, and TearDown closes any device a test left open.
class EngineDevices : public ::testing::Test {
protected:
    PulseServer server{{"module-null-sink sink_name=out sink_properties=device.description=Küche",
                        "module-sine-source source_name=sine432 rate=44100 frequency=432",
                        "module-sine-source source_name=sine440 rate=44100 frequency=440"}};

    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(server.setDefaultSource("sine440")) << server.error();
        // Listed, and the default flagged, however long the first listing
        // takes on a loaded machine (the engine's first call waits a
        // bounded time for it).
        ASSERT_TRUE(eventually([] {
            DeviceInfo info{};
            const int device = deviceNumber("sine440");
            return device >= 0 && BASS_RecordGetDeviceInfo(device, &info) &&
                   (info.flags & ENGINE_DEVICE_DEFAULT);
        }));
    }
    void TearDown() override { BASS_RecordFree(); }
};

TEST_F(EngineDevices, EverySourceAndMonitorIsADeviceWithTheDefaultFlagged)
{
    // Numbers follow the server's order: the monitor, then the two sine sources. The driver field
    // carries the source name and the name field its description.
    const std::vector<Listed> devices = listDevices();
    const std::vector<Listed> expected = {
        {"Monitor of Küche", "out.monitor", ENGINE_DEVICE_ENABLED},
        {"Sine source at 432 Hz", "sine432", ENGINE_DEVICE_ENABLED},
        {"Sine source at 440 Hz", "sine440", ENGINE_DEVICE_ENABLED | ENGINE_DEVICE_DEFAULT},
    };
    EXPECT_EQ(devices, expected);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_DEVICE) << "past the last device";
    EXPECT_EQ(listDevices(), devices) << "the order is stable";

    DeviceInfo info{};
    // A null output pointer is a parameter error, which is distinct from a number past the end.
    EXPECT_EQ(BASS_RecordGetDeviceInfo(0, nullptr), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_PARAMETER);
    EXPECT_EQ(BASS_RecordGetDeviceInfo(UINT32_MAX, &info), 0);
}

TEST_F(EngineDevices, ASourceThatGoesAwayKeepsItsNumberButIsNotEnabled)
{
    const std::optional<uint32_t> module = server.loadModule(
        "module-sine-source", "source_name=extra rate=44100 frequency=1000");
    ASSERT_TRUE(module) << server.error();
    ASSERT_TRUE(eventually([] { return deviceNumber("extra") >= 0; }));
    // Three devices came before it, so the new source takes number 3.
    const int extra = deviceNumber("extra");
    ASSERT_EQ(extra, 3);

    ASSERT_TRUE(server.pactl({"unload-module", std::to_string(*module)})) << server.error();
    DeviceInfo info{};
    // Once its source is gone, the device stays listed under its name but with every flag cleared,
    // and opening it fails.
    ASSERT_TRUE(
        eventually([&] { return BASS_RecordGetDeviceInfo(extra, &info) && info.flags == 0; }));
    EXPECT_STREQ(info.driver, "extra");
    EXPECT_EQ(BASS_RecordInit(extra), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_DEVICE);
    EXPECT_STREQ(BASS_ErrorGetText(), "the recording device is not available");

    // Loaded again under the same source name with different arguments, it takes back number 3
    // instead of becoming a fifth entry.
    ASSERT_TRUE(server.loadModule("module-sine-source", "source_name=extra rate=44100"));
    ASSERT_TRUE(eventually([] { return deviceNumber("extra") >= 0; }));
    EXPECT_EQ(deviceNumber("extra"), extra) << "found again under its old number";
    EXPECT_EQ(listDevices().size(), 4u);
}

TEST_F(EngineDevices, InitFailsWhileADeviceIsOpenAndFreeIsAlwaysHarmless)
{
    EXPECT_EQ(BASS_RecordFree(), 1) << "nothing open";
    const int sine432 = deviceNumber("sine432");
    ASSERT_GE(sine432, 0);

    // A second Init of the same device fails with ENGINE_ERROR_ALREADY, and opening another device
    // while one is open fails with a separate code. Only Free allows a new Init.
    ASSERT_EQ(BASS_RecordInit(sine432), 1);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_OK);
    EXPECT_EQ(BASS_RecordInit(sine432), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_ALREADY);
    EXPECT_EQ(BASS_RecordInit(deviceNumber("sine440")), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), 14);

    EXPECT_EQ(BASS_RecordFree(), 1);
    EXPECT_EQ(BASS_RecordFree(), 1);
    EXPECT_EQ(BASS_RecordInit(sine432), 1) << "opens again after Free";
}

TEST_F(EngineDevices, InitRejectsDevicesThatDoNotExist)
{
    // -1 lies below the range, 3 is one past the three listed devices, and 1000 is far past them.
    for (int device : {-1, 3, 1000}) {
        EXPECT_EQ(BASS_RecordInit(device), 0) << device;
        EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_DEVICE) << device;
    }
}

TEST_F(EngineDevices, InputsNeedAnOpenDevice)
{
    // With no device open, every input call reports ENGINE_ERROR_NOT_OPEN. GetInput signals the
    // failure through ENGINE_INPUT_FAILED.
    float volume = 0.0f;
    EXPECT_EQ(BASS_RecordGetInputName(0), nullptr);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_NOT_OPEN);
    EXPECT_EQ(BASS_RecordGetInput(0, &volume), ENGINE_INPUT_FAILED);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_NOT_OPEN);
    EXPECT_EQ(BASS_RecordSetInput(0, ENGINE_INPUT_ON, -1.0f), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_NOT_OPEN);
}

TEST_F(EngineDevices, ASourceWithoutPortsHasNoInputs)
{
    // Virtual sources have no ports; a recording from them starts all the same.
    ASSERT_EQ(BASS_RecordInit(deviceNumber("sine432")), 1);
    float volume = 0.0f;
    EXPECT_EQ(BASS_RecordGetInputName(0), nullptr);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_PARAMETER);
    EXPECT_EQ(BASS_RecordGetInput(0, &volume), ENGINE_INPUT_FAILED);
    // Asked without a volume pointer, the call still answers, with the off bit set.
    EXPECT_NE(BASS_RecordGetInput(0, nullptr) & ENGINE_INPUT_OFF, 0u);
    EXPECT_EQ(BASS_RecordSetInput(0, ENGINE_INPUT_ON, -1.0f), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_PARAMETER);
    EXPECT_EQ(BASS_RecordGetInputName(-1), nullptr);
    EXPECT_NE(BASS_RecordStart(kRate, 1, 0, nullptr, nullptr), 0u);
}

// Waits (bounded) until the change count moves past `seen`.
bool changesPast(uint32_t seen)
{
    return eventually([seen] { return BASS_RecordDeviceChanges() != seen; });
}

// The listed flags of the source `driver`; 0 also when it is not listed.
uint32_t flagsOf(const std::string &driver)
{
    DeviceInfo info{};
    const int device = deviceNumber(driver);
    return device >= 0 && BASS_RecordGetDeviceInfo(device, &info) ? info.flags : 0u;
}

// The count moves with what the server announces, and only with that. The
// server's events reach the engine in the order it sent them, so once the
// list shows what one event brought, the events before it have been seen.
TEST_F(EngineDevices, TheChangeCountFollowsSourcesAndTheDefault)
{
    // The first call connects the engine, so any changes the connection causes are counted before
    // `seen` is read.
    listDevices(); // connected
    uint32_t seen = BASS_RecordDeviceChanges();
    // Sent before the new source, so by the time "mic" is listed, this event has already been
    // counted if it counts at all.
    ASSERT_TRUE(server.pactl({"set-source-volume", "sine432", "50%"}));
    const auto module = server.loadModule("module-sine-source", "source_name=mic rate=44100");
    ASSERT_TRUE(module) << server.error();
    ASSERT_TRUE(eventually([] { return flagsOf("mic") != 0; })) << "a new source";
    EXPECT_EQ(BASS_RecordDeviceChanges(), seen + 1)
        << "the new source counts; a volume change leaves the list as it is";

    // For the default and for the removal, only a move of the count is checked, not its size. The
    // flag waits make each event's effect visible before `seen` is read again.
    seen = BASS_RecordDeviceChanges();
    ASSERT_TRUE(server.setDefaultSource("mic"));
    ASSERT_TRUE(changesPast(seen)) << "a new default";
    ASSERT_TRUE(eventually([] { return flagsOf("mic") & ENGINE_DEVICE_DEFAULT; }));
    seen = BASS_RecordDeviceChanges();
    ASSERT_TRUE(server.pactl({"unload-module", std::to_string(*module)}));
    ASSERT_TRUE(changesPast(seen)) << "a source gone";
    ASSERT_TRUE(eventually([] { return flagsOf("mic") == 0; }));

    seen = BASS_RecordDeviceChanges();
    // Once the server dies, the list empties and device 0 fails. The engine then finds a newly
    // started server on its own.
    server.kill();
    ASSERT_TRUE(changesPast(seen)) << "the server lost";
    DeviceInfo info{};
    ASSERT_TRUE(eventually([&] { return BASS_RecordGetDeviceInfo(0, &info) == 0; }));
    seen = BASS_RecordDeviceChanges();
    PulseServer next({"module-sine-source source_name=usb rate=44100"});
    ASSERT_TRUE(next.running()) << next.error();
    ASSERT_TRUE(changesPast(seen)) << "a server reached again";
    EXPECT_NE(deviceNumber("usb"), -1);
}

TEST(EngineWithoutServer, CallsFailWithTheServerCode)
{
    // A runtime folder where no server listens.
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.error();
    server.kill();

    DeviceInfo info{};
    // Calls that need the server report ENGINE_ERROR_SERVER. Start fails earlier because no device
    // could be opened, and Free succeeds regardless.
    EXPECT_EQ(BASS_RecordGetDeviceInfo(0, &info), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_SERVER);
    EXPECT_EQ(BASS_RecordInit(0), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_SERVER);
    EXPECT_EQ(BASS_RecordStart(kRate, 1, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_NOT_OPEN);
    EXPECT_EQ(BASS_RecordFree(), 1);
}

} // namespace
} // namespace selvane::testing
