#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "EngineApi.h"

namespace selvane {

// The engine file's functions, looked up by name.
struct EngineFunctions {
    decltype(&BASS_RecordGetDeviceInfo) recordGetDeviceInfo;
    decltype(&BASS_RecordFree) recordFree;
    decltype(&BASS_RecordInit) recordInit;
    decltype(&BASS_RecordGetInputName) recordGetInputName;
    decltype(&BASS_RecordGetInput) recordGetInput;
    decltype(&BASS_RecordSetInput) recordSetInput;
    decltype(&BASS_RecordDeviceChanges) recordDeviceChanges;
    decltype(&BASS_RecordStart) recordStart;
    decltype(&BASS_ChannelGetInfo) channelGetInfo;
    decltype(&BASS_ChannelGetLevelEx) channelGetLevelEx;
    decltype(&BASS_ChannelGetData) channelGetData;
    decltype(&BASS_ChannelSeconds2Bytes) channelSeconds2Bytes;
    decltype(&BASS_ChannelIsActive) channelIsActive;
    decltype(&BASS_ErrorGetCode) errorGetCode;
    decltype(&BASS_ErrorGetText) errorGetText;
};

// Loads the engine file at `path`, which must be absolute (so neither the
// loader's search path nor the current folder plays a part), and looks up
// every function. A file that another user could have written, or that is
// no sound shared library for this machine (cut short, say), is refused
// before the loader sees it (openTrustedLibrary). A loaded file stays
// loaded for the life of the process.
// On failure returns std::nullopt and puts the reason into `reason`.
std::optional<EngineFunctions> loadEngineFunctions(const std::filesystem::path &path,
                                                   std::string &reason);

} // namespace selvane
