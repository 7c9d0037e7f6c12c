#pragma once

#include "RecordingEngine.h"

namespace selvane::testing {

// Engine operations of a computer without recording devices: every call
// fails. Tests and benchmarks derive from it to script the calls they need.
class NoRecordingEngine : public RecordingEngine {
public:
    int recordGetDeviceInfo(uint32_t, DeviceInfo *) override { return 0; }
    int recordFree() override { return 1; }
    int recordInit(int) override { return 0; }
    const char *recordGetInputName(int) override { return nullptr; }
    uint32_t recordGetInput(int, float *) override { return 0xFFFFFFFF; }
    int recordSetInput(int, uint32_t, float) override { return 0; }
    uint32_t recordDeviceChanges() override { return 0; }
    uint32_t recordStart(uint32_t, uint32_t, uint32_t, void *, void *) override { return 0; }
    int channelGetInfo(uint32_t, ChannelInfo *) override { return 0; }
    int channelGetLevelEx(uint32_t, float *, float, uint32_t) override { return 0; }
    uint32_t channelGetData(uint32_t, void *, uint32_t) override { return 0xFFFFFFFF; }
    uint64_t channelSeconds2Bytes(uint32_t, double) override { return 0; }
    uint32_t channelIsActive(uint32_t) override { return 0; }
    int errorGetCode() override { return 4; } // no such device
    const char *errorGetText() override { return "the recording device is not available"; }
};

} // namespace selvane::testing
