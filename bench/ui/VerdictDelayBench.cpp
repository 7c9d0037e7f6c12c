// The delay from the transform that completes a measurement to the verdict
// badge on screen: the completing tick (search, labels, badge) and the
// repaint it causes, in the real window on the offscreen platform.
#include "fPitchDetector.h"

#include "NoRecordingEngine.h"
#include "ReferenceSearch.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Every call completes a one-transform measurement with energy at A4.
class OneTransformEngine : public selvane::testing::NoRecordingEngine {
public:
    uint32_t channelGetData(uint32_t, void *buffer, uint32_t length) override
    {
        if (length != 0) {
            auto *cells = static_cast<float *>(buffer);
            std::fill_n(cells, 16384, 0.01f);
            cells[160] = 1.0f;
        }
        return 65536;
    }
    uint64_t channelSeconds2Bytes(uint32_t, double) override { return 65536; }
};

void BM_CompletingTickToBadge(benchmark::State &state)
{
    OneTransformEngine engine;
    selvane::fPitchDetector window(engine);
    window.detectorState().noteTable = selvane::buildNoteTable();
    window.detectorState().sampleRate = 44100.0f;
    window.detectorState().binWidth = 2.6914861f;
    window.detectorState().recordChannel = 1;
    window.show();
    QApplication::processEvents();
    auto *badge = window.findChild<QWidget *>(QStringLiteral("Img432"));
    for (auto _ : state) {
        state.PauseTiming();
        window.measurementCycle().start();
        QApplication::processEvents();
        state.ResumeTiming();
        window.measurementCycle().tick();
        QApplication::processEvents(); // the repaint that shows the badge
        benchmark::DoNotOptimize(badge->isVisible());
    }
}
BENCHMARK(BM_CompletingTickToBadge)->Unit(benchmark::kMicrosecond);

} // namespace
