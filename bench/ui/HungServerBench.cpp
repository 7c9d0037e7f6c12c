// How long the real window over the real engine goes unanswered while its
// sound server hangs (SIGSTOP), dies or comes back: a 5 ms timer runs on the
// window's thread, and the longest gap between two of its ticks is the
// longest time the window could not have answered a click or a key. Each
// scenario gets its own private server; message boxes are closed as they
// open (a box runs its own event loop, so it is not counted as a gap).
#include "fPitchDetector.h"

#include "AudioEngine.h"
#include "EmbeddedEngineFile.h"
#include "ProgramFolder.h"
#include "PulseServer.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using selvane::testing::PulseServer;

std::string sine(const std::string &name, int hz)
{
    return "module-sine-source source_name=" + name + " rate=44100 frequency=" + std::to_string(hz);
}

// The longest gap between ticks of a fast timer on the window's thread.
class GapProbe {
public:
    GapProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            worst_ = std::max(worst_, now - last_);
            last_ = now;
        });
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->done(QMessageBox::Ok);
        });
    }

    // Runs `action` inside the event loop, then keeps the loop running for
    // `ms`; the longest gap in milliseconds.
    qint64 measure(const std::function<void()> &action, int ms)
    {
        QEventLoop loop;
        worst_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start(5);
        closer_.start(200);
        QTimer::singleShot(0, &loop, action);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        timer_.stop();
        closer_.stop();
        return worst_;
    }

private:
    QTimer timer_, closer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, worst_ = 0;
};

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct LiveProgram {
    selvane::AudioEngine engine{selvane::programFolder()};
    selvane::fPitchDetector window{engine};

    bool start()
    {
        if (!window.startUp(selvane::programFolder(), selvane::embeddedEngineFile()))
            return false;
        window.show();
        spin(200);
        return true;
    }
    QComboBox *devices() { return window.comboDevice(); }
};

void report(benchmark::State &state, qint64 worstMs)
{
    state.counters["unanswered_ms"] = static_cast<double>(worstMs);
}

// The user picks another device while the server hangs.
void BM_ChooseDeviceWhileHung(benchmark::State &state)
{
    for (auto _ : state) {
        PulseServer server({sine("low", 432), sine("high", 440)});
        server.setDefaultSource("low");
        LiveProgram program;
        if (!server.running() || !program.start())
            return state.SkipWithError("no server or no window");
        server.suspend();
        GapProbe probe;
        report(state, probe.measure(
                          [&] {
                              const int other = 1 - program.devices()->currentIndex();
                              program.devices()->setCurrentIndex(other);
                              emit program.devices()->activated(other);
                          },
                          4000));
        server.resume();
    }
}

// Start pressed on a device whose server hangs.
void BM_StartWhileHung(benchmark::State &state)
{
    for (auto _ : state) {
        PulseServer server({sine("low", 432)});
        server.setDefaultSource("low");
        LiveProgram program;
        if (!server.running() || !program.start())
            return state.SkipWithError("no server or no window");
        server.suspend();
        auto *start = program.window.findChild<QPushButton *>(QStringLiteral("CmdStart"));
        GapProbe probe;
        report(state, probe.measure([&] { start->click(); }, 4000));
        server.resume();
    }
}

// The server dies; a new one starts and hangs before it answers, so the
// engine's reconnection meets a server that accepts and never replies.
void BM_ReconnectToHungServer(benchmark::State &state)
{
    for (auto _ : state) {
        auto first = std::make_unique<PulseServer>(std::vector<std::string>{sine("low", 432)});
        first->setDefaultSource("low");
        LiveProgram program;
        if (!first->running() || !program.start())
            return state.SkipWithError("no server or no window");
        first->kill();
        spin(500);
        first.reset();
        PulseServer next({sine("next", 440)});
        next.suspend();
        GapProbe probe;
        report(state, probe.measure([] {}, 5000));
        next.resume();
    }
}

BENCHMARK(BM_ChooseDeviceWhileHung)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWhileHung)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconnectToHungServer)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
