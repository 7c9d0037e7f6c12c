// The CPU time the engine spends per second of recording that nobody reads:
// the whole process's CPU time (the sound server thread included; the
// private server runs in its own process and is not counted) over one
// second of wall-clock time per iteration.

#include <benchmark/benchmark.h>

#include <thread>

#include "EngineApi.h"
#include "PulseServer.h"
#include "SourceDevice.h"

namespace {

void IdleRecording(benchmark::State &state)
{
    selvane::testing::PulseServer server(
        {"module-sine-source source_name=sine rate=44100 frequency=432"});
    if (!server.running()) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    const int device = deviceNumber("sine");
    if (device < 0 || !BASS_RecordInit(device) || !BASS_RecordStart(44100, 1, 0, nullptr, nullptr)) {
        state.SkipWithError("cannot start recording");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // past the start-up burst
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    BASS_RecordFree();
}

} // namespace

// CPU time per iteration = CPU seconds per second of recording.
BENCHMARK(IdleRecording)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
