// The delay from the transform that completes a measurement to the verdict
// badge on screen: the completing tick (search, labels, badge) and the
// repaint it causes, in the real window on the offscreen platform.
#include "fPitchDetector.h"

#include "ReferenceSearch.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Every call completes a one-transform measurement with energy at A4.
class OneTransformEngine : public selvane::RecordingEngine {
public:
    int recordGetDeviceInfo(uint32_t, DeviceInfo *) override { return 0; }
    int recordFree() override { return 1; }
    int recordInit(int) override { return 0; }
    const char *recordGetInputName(int) override { return nullptr; }
    uint32_t recordGetInput(int, float *) override { return 0xFFFFFFFF; }
    int recordSetInput(int, uint32_t, float) override { return 0; }
    uint32_t recordStart(uint32_t, uint32_t, uint32_t, void *, void *) override { return 0; }
    int channelGetInfo(uint32_t, ChannelInfo *) override { return 0; }
    int channelGetLevelEx(uint32_t, float *, float, uint32_t) override { return 0; }
    int errorGetCode() override { return 0; }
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

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
