#pragma once

#include "EngineApi.h"

#include <chrono>
#include <string>
#include <thread>

// The engine's device number of the sound server's source named `driver`,
// or -1 when the engine lists none by that name within a few seconds (the
// engine learns of a new server's sources a moment after reaching it).
inline int deviceNumber(const char *driver)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        DeviceInfo info{};
        for (uint32_t n = 0; BASS_RecordGetDeviceInfo(n, &info); ++n)
            if (std::string(info.driver) == driver)
                return static_cast<int>(n);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}
