#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "EngineApi.h"
#include "EngineLibrary.h"
#include "RecordingEngine.h"

namespace selvane {

// The engine operations the program calls: one method per function of the
// engine file bass.dll, named like it without the "BASS_" prefix and with a
// lower-case first letter (BASS_RecordInit -> recordInit); arguments and
// results are the engine's (EngineApi.h).
//
// The file is bound by its name in one folder, at the first call of any
// method, not at construction, so that start-up can put the file in place
// first. The folder, fixed at construction, is the program's, or the user's
// cache folder when the file is missing there and the program may not write
// it there (engineFolder(), ProgramFolder.h). When it cannot be bound, the
// load failure hook is told why; the default prints the message to stderr
// and ends the process with status 1.
// A hook that returns instead makes that call fail with the function's
// failure result (0, null, 0xFFFFFFFF, UINT64_MAX; -1 from errorGetCode),
// and the next call tries to bind again.
//
// Program thread only.
class AudioEngine : public RecordingEngine {
public:
    using LoadFailureHook = std::function<void(const std::string &message)>;

    AudioEngine();                                     // for the program's own folder
    explicit AudioEngine(const std::filesystem::path &folder); // a program's folder, made absolute

    void setLoadFailureHook(LoadFailureHook hook);
    const std::filesystem::path &enginePath() const { return path_; }

    int recordGetDeviceInfo(uint32_t device, DeviceInfo *info) override;
    int recordFree() override;
    int recordInit(int device) override;
    const char *recordGetInputName(int input) override;
    uint32_t recordGetInput(int input, float *volume) override;
    int recordSetInput(int input, uint32_t flags, float volume) override;
    uint32_t recordDeviceChanges() override;
    uint32_t recordStart(uint32_t freq, uint32_t chans, uint32_t flags, void *proc, void *user) override;
    int channelGetInfo(uint32_t handle, ChannelInfo *info) override;
    int channelGetLevelEx(uint32_t handle, float *levels, float length, uint32_t flags) override;
    uint32_t channelGetData(uint32_t handle, void *buffer, uint32_t length) override;
    uint64_t channelSeconds2Bytes(uint32_t handle, double seconds) override;
    uint32_t channelIsActive(uint32_t handle) override;
    int errorGetCode() override;
    const char *errorGetText() override;

private:
    // The bound functions, binding them first if needed; nullptr when that fails.
    const EngineFunctions *functions();

    template <typename Result, typename Function, typename... Args>
    Result call(Function EngineFunctions::*function, Result failure, Args... args)
    {
        const EngineFunctions *bound = functions();
        return bound ? (bound->*function)(args...) : failure;
    }

    std::filesystem::path path_;
    LoadFailureHook loadFailureHook_;
    std::optional<EngineFunctions> functions_;
};

// The default load failure hook: the message on stderr, then exit status 1.
[[noreturn]] void printAndExit(const std::string &message);

} // namespace selvane
