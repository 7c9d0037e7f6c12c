// How long a stop of listening takes, with --move and a player on the
// server: with the server answering, and with the server hung (stopped),
// when the stop must not wait for it. Run: build/bin/listen_stop_bench.

#include "ListenAudio.h"
#include "ListenServer.h"

#include "ListenSession.h"
#include "VirtualOutput.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace selvane;
using namespace selvane::listentest;
using Clock = std::chrono::steady_clock;

namespace {

void BM_Stop(benchmark::State &state)
{
    const bool hung = state.range(0) != 0;
    for (auto _ : state) {
        ListenServer server({"module-null-sink sink_name=other"});
        StreamPlayer player("other", std::vector<int16_t>(4410, 1000));
        listen::ListenOptions options;
        options.moveStreams = true;
        listen::ListenSession session(options);
        if (!server.running() || std::holds_alternative<listen::ListenFailure>(session.start())) {
            state.SkipWithError("cannot start listening");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (hung)
            server.suspend();
        const auto start = Clock::now();
        session.stop();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        server.resume();
        player.stop();
    }
}
BENCHMARK(BM_Stop)->ArgName("hung")->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
