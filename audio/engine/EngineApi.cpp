// The exported C functions of bass.dll. Each takes the engine's one mutex, so
// calls from any program thread are serialised, and turns any C++ exception
// into a failure code: nothing but results and codes crosses into the caller.

#include "EngineApi.h"

#include <mutex>
#include <new>

#include "Engine.h"
#include "LastError.h"

using selvane::engine::Engine;

namespace {

std::mutex &callMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Created at the first call; destroyed when the library is unloaded or the
// process ends, which stops the recording and closes the connection.
Engine &engine()
{
    static Engine instance;
    return instance;
}

template <typename Result, typename Call>
Result guarded(Result failure, Call call)
{
    try {
        std::lock_guard lock(callMutex());
        return call(engine());
    } catch (const std::bad_alloc &) {
        return selvane::engine::fail(ENGINE_ERROR_MEMORY, failure);
    } catch (...) {
        return selvane::engine::fail(ENGINE_ERROR_UNKNOWN, failure);
    }
}

} // namespace

extern "C" {

// Program thread (any one thread at a time).
int BASS_RecordGetDeviceInfo(uint32_t device, DeviceInfo *info)
{
    return guarded(0, [&](Engine &e) { return e.getDeviceInfo(device, info); });
}

// Program thread.
int BASS_RecordFree(void)
{
    return guarded(0, [](Engine &e) { return e.freeDevice(); });
}

// Program thread.
int BASS_RecordInit(int device)
{
    return guarded(0, [&](Engine &e) { return e.initDevice(device); });
}

// Program thread.
const char *BASS_RecordGetInputName(int input)
{
    return guarded<const char *>(nullptr, [&](Engine &e) { return e.inputName(input); });
}

// Program thread.
uint32_t BASS_RecordGetInput(int input, float *volume)
{
    return guarded(ENGINE_INPUT_FAILED, [&](Engine &e) { return e.getInput(input, volume); });
}

// Program thread.
int BASS_RecordSetInput(int input, uint32_t flags, float volume)
{
    return guarded(0, [&](Engine &e) { return e.setInput(input, flags, volume); });
}

// Program thread.
uint32_t BASS_RecordDeviceChanges(void)
{
    return guarded(0u, [](Engine &e) { return e.deviceChanges(); });
}

// Program thread. `user` is not used: the engine never calls back.
uint32_t BASS_RecordStart(uint32_t freq, uint32_t chans, uint32_t flags, void *proc, void *)
{
    return guarded(0u, [&](Engine &e) { return e.start(freq, chans, flags, proc); });
}

// Program thread.
int BASS_ChannelGetInfo(uint32_t handle, ChannelInfo *info)
{
    return guarded(0, [&](Engine &e) { return e.channelInfo(handle, info); });
}

// Program thread.
int BASS_ChannelGetLevelEx(uint32_t handle, float *levels, float length, uint32_t flags)
{
    return guarded(0, [&](Engine &e) { return e.level(handle, levels, length, flags); });
}

// Program thread.
uint32_t BASS_ChannelGetData(uint32_t handle, void *buffer, uint32_t length)
{
    return guarded(ENGINE_DATA_FAILED,
                   [&](Engine &e) { return e.getData(handle, buffer, length); });
}

// Program thread.
uint64_t BASS_ChannelSeconds2Bytes(uint32_t handle, double seconds)
{
    return guarded(UINT64_MAX, [&](Engine &e) { return e.secondsToBytes(handle, seconds); });
}

// Program thread.
uint32_t BASS_ChannelIsActive(uint32_t handle)
{
    return guarded(ENGINE_ACTIVE_STOPPED, [&](Engine &e) { return e.isActive(handle); });
}

// Any thread: the code of that thread's last call.
int BASS_ErrorGetCode(void) { return selvane::engine::lastError(); }

// Any thread: that thread's last call's failure in words.
const char *BASS_ErrorGetText(void) { return selvane::engine::lastErrorText(); }

} // extern "C"
