/*
 * Overrides RecordingEngine's calls so that each answers from public fields a test fills in
 * beforehand. Failing calls set lastError, which errorGetCode then reports, and the state-changing
 * calls push a text line into calls. recordStart hands out handles counting up from nextChannel.
 * liveChannel chooses the one handle whose activity and data queries succeed, and stalled makes
 * that activity query answer 2 instead of 1.
 */
#pragma once

// An engine whose devices, inputs and failures a test lays out, recording
// every call in order.

#include "RecordingEngine.h"

#include <string>
#include <vector>

namespace selvane::test {

struct ScriptedDevice {
    std::string name;
    uint32_t flags;
    // When false, recordInit on this device fails with initError.
    bool opens = true;
};

struct ScriptedInput {
    std::string name;
    uint32_t flags;
    float volume;
    // When false, recordSetInput on this input fails with code 20.
    bool switches = true;
};

struct ScriptedEngine : RecordingEngine {
    std::vector<ScriptedDevice> devices;
    std::vector<ScriptedInput> inputs;
    std::vector<std::string> calls;
    // Only failures write it, so it keeps the most recent failure code after later successes.
    int lastError = 0;
    int initError = 23;
    // The handle the next successful recordStart returns before counting up: the first start gives
    // 100, the second 101.
    uint32_t nextChannel = 100;
    bool startFails = false, infoFails = false;
    uint32_t rate = 44100;
    float level = 0.0f;
    bool levelFails = false;
    uint32_t deviceChanges = 0;
    uint32_t liveChannel = 0; // the channel whose query succeeds; 0 = none
    int lossError = 2;        // the code a query of another channel fails with
    bool stalled = false;     // the live channel gets no audio and the server hangs
    std::string errorText = "what went wrong";

    // Returns 0 past the last device, ending an enumeration. The name points into the devices
    // vector and is not recorded in calls.
    int recordGetDeviceInfo(uint32_t device, DeviceInfo *info) override
    {
        if (device >= devices.size())
            return 0;
        info->name = devices[device].name.c_str();
        info->driver = "scripted";
        info->flags = devices[device].flags;
        return 1;
    }
    int recordFree() override { calls.push_back("Free"); return 1; }
    int recordInit(int device) override
    {
        calls.push_back("Init " + std::to_string(device));
        // at() throws std::out_of_range for a device index the test did not script.
        if (devices.at(device).opens)
            return 1;
        lastError = initError;
        return 0;
    }
    const char *recordGetInputName(int input) override
    {
        // nullptr past the last input, the end of an input enumeration.
        return input < static_cast<int>(inputs.size()) ? inputs[input].name.c_str() : nullptr;
    }
    uint32_t recordGetInput(int input, float *volume) override
    {
        *volume = inputs.at(input).volume;
        return inputs.at(input).flags;
    }
    int recordSetInput(int input, uint32_t flags, float volume) override
    {
        // Recorded as "on" only when flags equal 0x20000 exactly. " volume?" is appended whenever
        // the volume differs from -1.
        calls.push_back("SetInput " + std::to_string(input) + (flags == 0x20000 ? " on" : " off") +
                        (volume == -1.0f ? "" : " volume?"));
        if (inputs.at(input).switches)
            return 1;
        lastError = 20;
        return 0;
    }
    uint32_t recordStart(uint32_t freq, uint32_t chans, uint32_t flags, void *proc,
                         void *user) override
    {
        calls.push_back("Start " + std::to_string(freq) + " " + std::to_string(chans) + " " +
                        std::to_string(flags) + (proc || user ? " callback?" : ""));
        if (startFails) {
            lastError = 3;
            return 0;
        }
        return nextChannel++;
    }
    int channelGetInfo(uint32_t, ChannelInfo *info) override
    {
        if (infoFails) {
            lastError = 5;
            return 0;
        }
        *info = ChannelInfo{};
        info->rate = rate;
        return 1;
    }
    int channelGetLevelEx(uint32_t, float *levels, float length, uint32_t flags) override
    {
        // Only levels[0] is written on success. A failure returns 0 without touching lastError.
        calls.push_back("Level " + std::to_string(length) + " " + std::to_string(flags));
        if (levelFails)
            return 0;
        levels[0] = level;
        return 1;
    }
    int errorGetCode() override { return lastError; }
    const char *errorGetText() override { return errorText.c_str(); }
    uint32_t channelIsActive(uint32_t handle) override
    {
        // Handle 0 never counts as live, even while liveChannel is 0.
        if (handle != 0 && handle == liveChannel)
            return stalled ? 2 : 1;
        lastError = lossError;
        return 0;
    }
    uint32_t recordDeviceChanges() override { return deviceChanges; }
    // Unaffected by stalled: the live handle always returns 0, any other gives 0xFFFFFFFF and sets
    // lossError.
    uint32_t channelGetData(uint32_t handle, void *, uint32_t) override
    {
        if (handle != 0 && handle == liveChannel)
            return 0;
        lastError = lossError;
        return 0xFFFFFFFF;
    }
    // Always 0, whatever the handle or seconds.
    uint64_t channelSeconds2Bytes(uint32_t, double) override { return 0; }
};

} // namespace selvane::test
