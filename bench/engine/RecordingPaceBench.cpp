// Audio taken at the measurement tick's pace from a source that delivers
// 2-second blocks (the sound server's sine source), through the engine's
// exported functions: the time from Start to the 27th transform of a
// default 20-s measurement with the device open 3 s before Start, the
// seconds of audio taken per second of recording over the minute after it,
// and what the ring dropped.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "EngineApi.h"
#include "PulseServer.h"
#include "SourceDevice.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes transforms as a 1 ms tick would until `transforms` are in or `until`.
int takeTransforms(uint32_t handle, int transforms, Clock::time_point until)
{
    std::vector<float> spectrum(16385);
    int taken = 0;
    while (taken < transforms && Clock::now() < until) {
        if (BASS_ChannelGetData(handle, nullptr, 0) >= ENGINE_SPECTRUM_BYTES &&
            BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM) == ENGINE_SPECTRUM_BYTES)
            ++taken;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return taken;
}

double seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

void RecordingPace(benchmark::State &state)
{
    selvane::testing::PulseServer server(
        {"module-sine-source source_name=sine rate=44100 frequency=432"});
    if (!server.running()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    const int device = deviceNumber("sine");
    uint32_t handle = 0;
    if (device < 0 || !BASS_RecordInit(device) ||
        !(handle = BASS_RecordStart(44100, 1, 0, nullptr, nullptr))) {
        state.SkipWithError("cannot start recording");
        return;
    }
    constexpr double kTransformSeconds = 32768 / 44100.0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(3)); // open before Start
        const auto start = Clock::now();
        takeTransforms(handle, 27, start + std::chrono::seconds(60));
        state.counters["start_to_verdict_s"] = seconds(Clock::now() - start);

        const auto paceStart = Clock::now();
        const int taken = takeTransforms(handle, 1 << 30, paceStart + std::chrono::seconds(60));
        state.counters["audio_s_per_s"] = taken * kTransformSeconds / seconds(Clock::now() - paceStart);
    }
    ChannelInfo info{};
    BASS_ChannelGetInfo(handle, &info);
    state.counters["dropped_bytes"] = info.droppedBytes;
    BASS_RecordFree();
}

} // namespace

BENCHMARK(RecordingPace)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
