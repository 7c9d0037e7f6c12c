/*
 * Resolves the engine file's path once at construction and routes every engine call through
 * call(), which hands back the supplied failure value whenever functions() yields no table.
 * functions() keeps a successful binding in functions_, so the lookup runs once per object; a
 * failed one leaves functions_ empty and reports through loadFailureHook_, which
 * setLoadFailureHook never leaves empty.
 */
#include "AudioEngine.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "ProgramFolder.h"

namespace selvane {
namespace {

std::filesystem::path absoluteFolder(const std::filesystem::path &folder)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    // A folder that cannot be made absolute is used as given rather than dropped.
    return error ? folder : absolute;
}

// The engine file of a program in `folder`; beside it when no other place
// is known, where binding then fails and says so.
std::filesystem::path engineFileOf(const std::filesystem::path &folder)
{
    const std::filesystem::path place = engineFolder(folder);
    // For example, an empty result from engineFolder for /opt/x gives /opt/x/bass.dll.
    return (place.empty() ? folder : place) / kEngineFileName;
}

} // namespace

void printAndExit(const std::string &message)
{
    std::fprintf(stderr, "selvane: %s\n", message.c_str());
    std::exit(1);
}

AudioEngine::AudioEngine() : AudioEngine(programFolder()) {}

// An empty folder, which programFolder() returns when /proc/self/exe cannot be read, leaves only
// the bare file name as the path; the hook starts as printAndExit.
AudioEngine::AudioEngine(const std::filesystem::path &folder)
    : path_(folder.empty() ? std::filesystem::path(kEngineFileName)
                           : engineFileOf(absoluteFolder(folder))),
      loadFailureHook_(printAndExit)
{
}

void AudioEngine::setLoadFailureHook(LoadFailureHook hook)
{
    // An empty hook is replaced by the default, so functions() can always call loadFailureHook_.
    loadFailureHook_ = hook ? std::move(hook) : LoadFailureHook(printAndExit);
}

const EngineFunctions *AudioEngine::functions()
{
    // Binding is tried only while functions_ is empty; after a success every later call goes
    // straight to the cached table.
    if (!functions_) {
        std::string reason;
        functions_ = loadEngineFunctions(path_, reason);
        if (!functions_) {
            // The error_code overload of exists makes a failing check give no hint instead of
            // throwing.
            std::error_code error;
            // Start-up writes a missing engine file afresh, so a bad one is
            // mended by deleting it.
            const std::string hint = std::filesystem::exists(path_, error)
                                         ? "; delete it and start the program again to have "
                                           "a fresh copy written"
                                         : "";
            loadFailureHook_("cannot load the audio engine " + path_.string() + ": " + reason +
                             hint);
            // Reached only if the hook returns; functions_ is still empty here.
            return nullptr;
        }
    }
    // &* takes the address of the table held inside the optional, which lives as long as this
    // object.
    return &*functions_;
}

int AudioEngine::recordGetDeviceInfo(uint32_t device, DeviceInfo *info)
{
    return call(&EngineFunctions::recordGetDeviceInfo, 0, device, info);
}

int AudioEngine::recordFree() { return call(&EngineFunctions::recordFree, 0); }

int AudioEngine::recordInit(int device) { return call(&EngineFunctions::recordInit, 0, device); }

const char *AudioEngine::recordGetInputName(int input)
{
    // The explicit <const char *> is needed because nullptr alone would deduce Result as
    // std::nullptr_t.
    return call<const char *>(&EngineFunctions::recordGetInputName, nullptr, input);
}

uint32_t AudioEngine::recordGetInput(int input, float *volume)
{
    return call(&EngineFunctions::recordGetInput, ENGINE_INPUT_FAILED, input, volume);
}

int AudioEngine::recordSetInput(int input, uint32_t flags, float volume)
{
    return call(&EngineFunctions::recordSetInput, 0, input, flags, volume);
}

uint32_t AudioEngine::recordDeviceChanges()
{
    // 0u makes Result deduce as uint32_t, matching the return type, rather than int.
    return call(&EngineFunctions::recordDeviceChanges, 0u);
}

uint32_t AudioEngine::recordStart(uint32_t freq, uint32_t chans, uint32_t flags, void *proc,
                                  void *user)
{
    return call(&EngineFunctions::recordStart, 0u, freq, chans, flags, proc, user);
}

int AudioEngine::channelGetInfo(uint32_t handle, ChannelInfo *info)
{
    return call(&EngineFunctions::channelGetInfo, 0, handle, info);
}

int AudioEngine::channelGetLevelEx(uint32_t handle, float *levels, float length, uint32_t flags)
{
    return call(&EngineFunctions::channelGetLevelEx, 0, handle, levels, length, flags);
}

uint32_t AudioEngine::channelGetData(uint32_t handle, void *buffer, uint32_t length)
{
    return call(&EngineFunctions::channelGetData, ENGINE_DATA_FAILED, handle, buffer, length);
}

uint64_t AudioEngine::channelSeconds2Bytes(uint32_t handle, double seconds)
{
    // The failure result is UINT64_MAX, distinct from the 0 a zero-second conversion yields.
    return call(&EngineFunctions::channelSeconds2Bytes, UINT64_MAX, handle, seconds);
}

uint32_t AudioEngine::channelIsActive(uint32_t handle)
{
    return call(&EngineFunctions::channelIsActive, ENGINE_ACTIVE_STOPPED, handle);
}

int AudioEngine::errorGetCode()
{
    // Result is deduced from the failure argument, so the constant is cast to give call() the
    // method's int return type.
    return call(&EngineFunctions::errorGetCode, static_cast<int>(ENGINE_ERROR_UNKNOWN));
}

const char *AudioEngine::errorGetText()
{
    return call<const char *>(&EngineFunctions::errorGetText, nullptr);
}

} // namespace selvane
