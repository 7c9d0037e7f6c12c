#pragma once

#include "EngineApi.h"

#include <string>

// The engine's device number of the sound server's source named `driver`,
// or -1 when the engine lists none by that name.
inline int deviceNumber(const char *driver)
{
    DeviceInfo info{};
    for (uint32_t n = 0; BASS_RecordGetDeviceInfo(n, &info); ++n)
        if (std::string(info.driver) == driver)
            return static_cast<int>(n);
    return -1;
}
