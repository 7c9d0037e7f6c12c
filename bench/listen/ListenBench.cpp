// Live retuning on a private sound server, measured as a listener has it:
// the delay from the player to the real output, the CPU it takes, the
// dropouts over a long run (optionally with every core kept busy by two
// busy loops), and how long a new tuning takes to be followed. Run:
// build/bin/listen_bench; SELVANE_LISTEN_SECONDS sets the long run's length
// (default 60). The long run's cpu_percent is this process's (the path, and
// the test's player), server_cpu_percent the sound server's.

#include "ListenAudio.h"
#include "ListenServer.h"

#include "ListenSession.h"
#include "MusicSignals.h"
#include "VirtualOutput.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

using namespace selvane;
using namespace selvane::listentest;
using Clock = std::chrono::steady_clock;

namespace {

// User plus system CPU time of this whole process so far, summed over every thread, so the
// player's and any Load threads' time is included.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds process `pid` has used, from /proc.
double processCpuSeconds(pid_t pid)
{
    // The command name in field 2 sits in parentheses and may hold spaces, so parsing starts two
    // characters past the last ')', at field 3; counting from there, fields 14 and 15 are utime
    // and stime in clock ticks, and dividing by the tick rate gives seconds.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) // utime, stime
            ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double longRunSeconds()
{
    // Unset means 60 s; atof gives 0 for text that is not a number, and the long run's loop then
    // ends at once.
    const char *text = std::getenv("SELVANE_LISTEN_SECONDS");
    return text ? std::atof(text) : 60.0;
}

// Busy threads on every core, as a loaded machine has them.
class Load {
public:
    // Starts two spinning threads per hardware thread when `on`, and none otherwise or when
    // hardware_concurrency reports 0; the volatile keeps the loop's work from being dropped.
    explicit Load(bool on)
    {
        for (unsigned i = 0; on && i < 2 * std::thread::hardware_concurrency(); ++i)
            threads_.emplace_back([this] {
                volatile double x = 1.0;
                while (!stop_)
                    x = std::sqrt(x + 1.0);
            });
    }
    // stop_ must be set before joining, or the join would wait forever on loops that never end.
    ~Load()
    {
        stop_ = true;
        for (auto &thread : threads_)
            thread.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// A click every half second: 20 ms of a 1 kHz tone, well inside the band
// the shift keeps.
std::vector<int16_t> clicks()
{
    // Half a second at 44.1 kHz, of which the first 882 samples (20 ms) carry the tone and the
    // rest is silence.
    std::vector<int16_t> samples(22050, 0);
    for (int i = 0; i < 882; ++i)
        samples[i] = static_cast<int16_t>(20000.0 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
    return samples;
}

// Where each click starts: a sample above a third of full scale after 0.3 s
// of quiet.
std::vector<size_t> onsets(const std::vector<int16_t> &samples)
{
    std::vector<size_t> found;
    size_t quiet = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        // quiet counts samples at or under 3000 since the last loud one, and 13230 is 0.3 s at
        // 44.1 kHz. A click's zero crossings give far shorter runs, so each click yields one
        // onset, while the 21168 silent samples between clicks let the next one count.
        if (std::abs(samples[i]) > 3000) {
            if (quiet > 13230)
                found.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

// Plays clicks into the virtual sink and records both its monitor (what the player sent) and the
// real output's monitor. Each sent click is paired with the first output click arriving 0 to 0.4 s
// after it; latency_ms is the mean of those delays, or -1 if none paired, and it is set beside the
// session's own reported latency.
void BM_EndToEndLatency(benchmark::State &state)
{
    for (auto _ : state) {
        ListenServer server;
        listen::ListenOptions options;
        options.fixedSourceA4 = 440.0;
        listen::ListenSession session(options);
        if (!server.running() || !session.start().empty())
            return state.SkipWithError("no session");
        StreamRecorder in(std::string(listen::kVirtualSinkName) + ".monitor");
        StreamRecorder out("out.monitor");
        StreamPlayer player(listen::kVirtualSinkName, clicks());
        in.waitFor(10.0, std::chrono::seconds(30));
        out.waitFor(10.0, std::chrono::seconds(30));
        const auto inOnsets = onsets(in.samples());
        const auto outOnsets = onsets(out.samples());
        double sum = 0.0;
        int count = 0;
        // onsets returns indices in ascending order, so the break keeps the earliest matching
        // output click.
        for (size_t i : inOnsets) {
            const auto sent = in.arrival(i);
            for (size_t j : outOnsets) {
                const double delay = std::chrono::duration<double>(out.arrival(j) - sent).count();
                if (delay > 0.0 && delay < 0.4) {
                    sum += delay;
                    ++count;
                    break;
                }
            }
        }
        state.counters["latency_ms"] = count ? 1000.0 * sum / count : -1.0;
        state.counters["clicks"] = count;
        state.counters["reported_ms"] = 1000.0 * session.status().latencySeconds;
    }
}

// range(0) is the server's rate and range(1) turns the busy load on. The stereo piece at 438.5 Hz
// plays through the long run while the session is polled every 100 ms, and an ended session skips
// the run. Dropouts, their last cause and the real-time flag come from the session's status at the
// end.
void BM_LongRun(benchmark::State &state)
{
    const bool loaded = state.range(1) != 0;
    for (auto _ : state) {
        ListenServer server({}, "rate=" + std::to_string(state.range(0)) + " channels=2");
        listen::ListenSession session({});
        if (!server.running() || !session.start().empty())
            return state.SkipWithError("no session");
        StreamPlayer player(listen::kVirtualSinkName, testing::pianoWithDrums(438.5, 30.0));
        Load load(loaded);
        const double startCpu = cpuSeconds();
        const double startServerCpu = processCpuSeconds(server.pid());
        const auto start = Clock::now();
        const double seconds = longRunSeconds();
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (session.poll().ended)
                return state.SkipWithError("ended");
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        if (!loaded) // the busy loops are this process's too
            state.counters["cpu_percent"] = 100.0 * (cpuSeconds() - startCpu) / wall;
        state.counters["server_cpu_percent"] =
            100.0 * (processCpuSeconds(server.pid()) - startServerCpu) / wall;
        const listen::ListenStatus status = session.status();
        state.counters["dropouts"] = static_cast<double>(status.underruns);
        state.counters["last_cause"] = static_cast<double>(status.lastDropout);
        state.counters["real_time"] = status.realTime;
        state.counters["seconds"] = wall;
    }
}

// Settled means the session has measured, finds the source within 1 cent of the tuning being
// played, and shifts by the source's distance from 432 Hz to within 0.01 cent. first_s times the
// first settling on 440 Hz, and follow_s the settling after the switch to 445 Hz. Each wait gives
// up after 60 s, which then shows as about 60 s, not as an error.
void BM_FollowNewTuning(benchmark::State &state)
{
    for (auto _ : state) {
        ListenServer server;
        listen::ListenSession session({});
        if (!server.running() || !session.start().empty())
            return state.SkipWithError("no session");
        StreamPlayer player(listen::kVirtualSinkName, testing::pianoPiece(440.0, 30.0));
        const auto settled = [&](double a4) {
            const listen::ListenStatus status = session.status();
            return status.measured && std::abs(centsFrom(a4, status.sourceA4)) < 1.0 &&
                   std::abs(status.shiftCents - centsFrom(status.sourceA4, 432.0)) < 0.01;
        };
        const auto first = Clock::now();
        while (!settled(440.0) && Clock::now() - first < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.counters["first_s"] = std::chrono::duration<double>(Clock::now() - first).count();
        player.replace(testing::pianoPiece(445.0, 30.0));
        const auto change = Clock::now();
        while (!settled(445.0) && Clock::now() - change < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.counters["follow_s"] = std::chrono::duration<double>(Clock::now() - change).count();
    }
}

} // namespace

BENCHMARK(BM_EndToEndLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
// Three runs: 44.1 kHz and 48 kHz unloaded, then 44.1 kHz under load.
BENCHMARK(BM_LongRun)
    ->Args({44100, 0})
    ->Args({48000, 0})
    ->Args({44100, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_FollowNewTuning)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
