/*
 * Binds the engine's fifteen functions from a shared library opened through openTrustedLibrary,
 * filling an EngineFunctions table by dlsym name lookup. The lookups run in a fixed order joined
 * by &&, so the first missing name stops the rest and leaves its message in reason.
 */
#include "EngineLibrary.h"

#include "TrustedLibrary.h"

#include <dlfcn.h>

namespace selvane {
namespace {

template <typename Function>
bool lookUp(void *library, const char *name, Function &function, std::string &reason)
{
    // dlsym returns void*, cast here to the member's typed function pointer; null is taken as the
    // name being absent.
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function)
        reason = std::string("it has no function ") + name;
    return function != nullptr;
}

} // namespace

std::optional<EngineFunctions> loadEngineFunctions(const std::filesystem::path &path,
                                                   std::string &reason)
{
    void *library = openTrustedLibrary(path, reason);
    if (!library)
        return std::nullopt;
    // Value-initialised, so members not yet looked up are null.
    EngineFunctions f{};
    const bool complete =
        lookUp(library, "BASS_RecordGetDeviceInfo", f.recordGetDeviceInfo, reason) &&
        lookUp(library, "BASS_RecordFree", f.recordFree, reason) &&
        lookUp(library, "BASS_RecordInit", f.recordInit, reason) &&
        lookUp(library, "BASS_RecordGetInputName", f.recordGetInputName, reason) &&
        lookUp(library, "BASS_RecordGetInput", f.recordGetInput, reason) &&
        lookUp(library, "BASS_RecordSetInput", f.recordSetInput, reason) &&
        lookUp(library, "BASS_RecordDeviceChanges", f.recordDeviceChanges, reason) &&
        lookUp(library, "BASS_RecordStart", f.recordStart, reason) &&
        lookUp(library, "BASS_ChannelGetInfo", f.channelGetInfo, reason) &&
        lookUp(library, "BASS_ChannelGetLevelEx", f.channelGetLevelEx, reason) &&
        lookUp(library, "BASS_ChannelGetData", f.channelGetData, reason) &&
        lookUp(library, "BASS_ChannelSeconds2Bytes", f.channelSeconds2Bytes, reason) &&
        lookUp(library, "BASS_ChannelIsActive", f.channelIsActive, reason) &&
        lookUp(library, "BASS_ErrorGetCode", f.errorGetCode, reason) &&
        lookUp(library, "BASS_ErrorGetText", f.errorGetText, reason);
    if (!complete) {
        // An incomplete library is unloaded so a failed attempt leaves nothing loaded and a later
        // call can try afresh.
        dlclose(library);
        return std::nullopt;
    }
    return f;
}

} // namespace selvane
