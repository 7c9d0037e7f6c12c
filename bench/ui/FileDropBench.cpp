// Files dropped on the real window (offscreen): the time from the drop to
// the badge for a 3-minute FLAC, and the longest gap between meter ticks
// while a 10-minute FLAC is analysed, which shows whether the window stays
// responsive.
#include "fPitchDetector.h"

#include "FormTimer.h"
#include "NoRecordingEngine.h"
#include "TestAudio.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

namespace {

namespace fs = std::filesystem;
using namespace selvane::testaudio;

// A chord of plucked notes at A = 432 Hz, as FLAC, made once per length.
const fs::path &pieceOfMinutes(int minutes)
{
    static TempFolder folder;
    static std::map<int, fs::path> made;
    if (auto found = made.find(minutes); found != made.end())
        return found->second;
    ToneSpec tone;
    for (double hz : {432.0, 544.29, 647.27})
        for (const Partial &p : harmonicNote(hz, 0.2, 4))
            tone.partials.push_back(p);
    tone.seconds = 60.0 * minutes;
    const fs::path wav = folder / ("piece" + std::to_string(minutes) + ".wav");
    writeWav(wav, makeTone(tone), tone.rate, tone.channels);
    const fs::path flac = folder / ("piece" + std::to_string(minutes) + ".flac");
    convertWithFfmpeg(wav, flac);
    fs::remove(wav);
    return made[minutes] = flac;
}

void checkUntilDone(selvane::fPitchDetector &window, const fs::path &file)
{
    window.fileCheck().drop({file});
    while (window.fileCheck().running())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void BM_DroppedFlacToBadge(benchmark::State &state)
{
    const fs::path &file = pieceOfMinutes(3);
    selvane::testing::NoRecordingEngine engine;
    selvane::fPitchDetector window(engine);
    window.show();
    QApplication::processEvents();
    for (auto _ : state)
        checkUntilDone(window, file);
}
BENCHMARK(BM_DroppedFlacToBadge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeterTickGapWhileChecking(benchmark::State &state)
{
    const fs::path &file = pieceOfMinutes(10);
    selvane::testing::NoRecordingEngine engine;
    selvane::fPitchDetector window(engine);
    window.show();
    window.setMeterTimerInterval(100);
    QApplication::processEvents();
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QObject::connect(window.timerVu(), &selvane::FormTimer::tick, [&] {
        const qint64 now = clock.elapsed();
        if (lastTick)
            longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    clock.start();
    for (auto _ : state)
        checkUntilDone(window, file);
    state.counters["longest_meter_gap_ms"] = static_cast<double>(longestGap);
}
BENCHMARK(BM_MeterTickGapWhileChecking)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
