/*
 * Polling helpers that drive the engine only through its exported calls. deviceNumber scans the
 * record device list for a server name. openAndStart waits through eventually() until that name is
 * listed, then opens the device and starts a mono recording at kRate. waitForBytes and
 * waitForLevel poll every 10 ms until a target or deadline is reached, and sentinelSpectrum and
 * peakCell prepare and read spectrum arrays.
 */
#include "EngineTestSupport.h"

#include <algorithm>
#include <thread>

namespace selvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int deviceNumber(const std::string &driver)
{
    DeviceInfo info{};
    // The scan ends at the first number BASS_RecordGetDeviceInfo rejects, so only devices numbered
    // contiguously from 0 are found.
    for (uint32_t n = 0; BASS_RecordGetDeviceInfo(n, &info); ++n)
        if (info.driver == driver)
            return static_cast<int>(n);
    return -1;
}

uint32_t openAndStart(const std::string &driver)
{
    int device = -1;
    // The result of eventually() is ignored; if the name never appears, device stays -1 and the
    // next line returns 0.
    eventually([&] { return (device = deviceNumber(driver)) >= 0; });
    if (device < 0 || !BASS_RecordInit(device))
        return 0;
    return BASS_RecordStart(kRate, 1, 0, nullptr, nullptr);
}

uint32_t waitForBytes(uint32_t handle, uint32_t bytes, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        const uint32_t waiting = BASS_ChannelGetData(handle, nullptr, 0);
        // A failed channel returns at once instead of waiting out the whole limit.
        if (waiting == ENGINE_DATA_FAILED || waiting >= bytes || Clock::now() >= deadline)
            return waiting;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

float waitForLevel(uint32_t handle, float level, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    float current = 0.0f;
    // The loop ends when the level call fails, the level is reached or the deadline passes.
    while (BASS_ChannelGetLevelEx(handle, &current, 0.1f, 17) && current < level &&
           Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return current;
}

std::vector<float> sentinelSpectrum() { return std::vector<float>(kSpectrumCells, kSentinel); }

int peakCell(const std::vector<float> &spectrum)
{
    // On ties std::max_element gives the first maximum; an empty vector gives 0.
    return static_cast<int>(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}

} // namespace selvane::testing
