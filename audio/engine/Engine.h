#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "DeviceTable.h"
#include "EngineApi.h"
#include "InternedText.h"
#include "PulseConnection.h"
#include "RecordStream.h"
#include "RecordingChannel.h"

namespace selvane::engine {

// The engine's state behind the exported functions: the device numbering,
// the open device, and the one recording channel. Each method does what the
// exported function of the same name does (see EngineApi.h), sets the
// calling thread's error code and returns the function's result. None waits
// for the sound server (but the process's first call, see
// PulseConnection::keepConnected): devices and inputs are answered from what
// the server said last.
//
// Program thread; the exported functions serialise the calls.
class Engine {
public:
    Engine() = default;
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Devices and inputs (Engine.cpp).
    int getDeviceInfo(uint32_t device, DeviceInfo *info);
    int freeDevice();
    int initDevice(int device);
    const char *inputName(int input);
    uint32_t getInput(int input, float *volume);
    int setInput(int input, uint32_t flags, float volume);
    uint32_t deviceChanges();

    // The recording channel (EngineChannel.cpp).
    uint32_t start(uint32_t rate, uint32_t channels, uint32_t flags, void *proc);
    int channelInfo(uint32_t handle, ChannelInfo *info);
    int level(uint32_t handle, float *levels, float seconds, uint32_t flags);
    uint32_t getData(uint32_t handle, void *buffer, uint32_t length);
    uint64_t secondsToBytes(uint32_t handle, double seconds);
    uint32_t isActive(uint32_t handle);

private:
    // Each of these sets the calling thread's error to the reason when it
    // fails. Whether the sound server is connected:
    bool serverAvailable();
    // The devices as the server listed them last (connecting first if need be).
    bool refreshDevices();
    // The open device's source as the server listed it last.
    std::optional<SourceSnapshot> openSource();
    // The live channel of `handle`, or nullptr with the calling thread's
    // error set to the reason.
    RecordingChannel *channelOf(uint32_t handle);
    void closeChannel();

    PulseConnection connection_; // outlives the stream
    DeviceTable devices_;
    uint64_t listingSeen_ = 0; // the server's listing devices_ holds
    InternedText inputNames_;
    std::optional<std::string> openSource_; // server name of the open device

    std::unique_ptr<RecordingChannel> channel_; // outlives the stream
    std::unique_ptr<RecordStream> stream_;
    uint32_t handle_ = 0; // of channel_; 0 = none
    uint32_t lastHandle_ = 0;
};

} // namespace selvane::engine
