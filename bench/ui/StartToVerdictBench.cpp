// From Start to the verdict in the real window over the real engine, while
// music plays in real time into a private server's null sink and the window
// records its monitor: the music has played for 8 s before Start, more than
// the engine's six-second buffer holds, so a measurement that took in what
// was buffered would end seconds early. The default 20 s takes 27
// transforms, 20.06 s of audio.
#include "fPitchDetector.h"

#include "AudioEngine.h"
#include "ChildProcess.h"
#include "EmbeddedEngineFile.h"
#include "MusicSignals.h"
#include "ProgramFolder.h"
#include "PulseServer.h"
#include "TestAudio.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <signal.h>

namespace {

using selvane::testing::PulseServer;

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_StartToVerdictOfTwentySeconds(benchmark::State &state)
{
    selvane::testaudio::TempFolder folder;
    const auto music = folder / "piano.wav";
    selvane::testaudio::writeWav(music, selvane::testing::pianoPiece(432.0, 60.0), 44100, 1);
    for (auto _ : state) {
        PulseServer server({"module-null-sink sink_name=out"});
        if (!server.running() || !server.setDefaultSource("out.monitor"))
            return state.SkipWithError("no server");
        selvane::AudioEngine engine(selvane::programFolder());
        selvane::fPitchDetector window(engine);
        if (!window.startUp(selvane::programFolder(), selvane::embeddedEngineFile()))
            return state.SkipWithError("no window");
        window.show();
        const pid_t player = selvane::testing::spawnProcess(
            {"paplay", "-d", "out", music.string()}, {}, folder / "paplay.log");
        spin(8000);

        QElapsedTimer clock;
        clock.start();
        window.findChild<QPushButton *>(QStringLiteral("CmdStart"))->click();
        while (window.measurementCycle().measuring() && clock.elapsed() < 40000)
            spin(5);
        state.counters["start_to_verdict_s"] = clock.elapsed() / 1000.0;
        ::kill(player, SIGTERM);
        selvane::testing::waitForExit(player, std::chrono::seconds(2));
    }
}

// One run per process: the engine keeps its first server connection.
BENCHMARK(BM_StartToVerdictOfTwentySeconds)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
