#pragma once

#include "EngineApi.h"
#include "MeasurementAudio.h"

#include <cstdint>

namespace selvane {

// Every engine operation the program calls, one method per engine function.
// The program's binding implements it over bass.dll; unit tests script it.
// All of them are called from the window's thread, and none waits for the
// sound server (EngineApi.h).
class RecordingEngine : public MeasurementAudio {
public:
    virtual int recordGetDeviceInfo(uint32_t device, DeviceInfo *info) = 0;
    virtual int recordFree() = 0;
    virtual int recordInit(int device) = 0;
    virtual const char *recordGetInputName(int input) = 0;
    virtual uint32_t recordGetInput(int input, float *volume) = 0;
    virtual int recordSetInput(int input, uint32_t flags, float volume) = 0;
    // Grows whenever the device list may have changed (BASS_RecordDeviceChanges).
    virtual uint32_t recordDeviceChanges() = 0;
    virtual uint32_t recordStart(uint32_t freq, uint32_t chans, uint32_t flags, void *proc,
                                 void *user) = 0;
    virtual int channelGetInfo(uint32_t handle, ChannelInfo *info) = 0;
    virtual int channelGetLevelEx(uint32_t handle, float *levels, float length,
                                  uint32_t flags) = 0;
    // ENGINE_ACTIVE_*: recording, stalled (the server hangs) or stopped.
    virtual uint32_t channelIsActive(uint32_t handle) = 0;
    virtual int errorGetCode() = 0;
    // The last failure in words (BASS_ErrorGetText); may be null.
    virtual const char *errorGetText() = 0;
};

} // namespace selvane
