// The measurement's two hot paths: the search that ends a measurement and the
// accumulation every transform does.
#include "MeasurementCycle.h"
#include "ReferenceSearch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

namespace selvane {
namespace {

// A summed spectrum like 27 transforms of music: a noise floor with harmonic
// peaks of a few notes tuned to A = 432 Hz.
SpectrumCells musicLikeSum()
{
    SpectrumCells sum{};
    std::mt19937 random(432);
    std::uniform_real_distribution<float> noise(0.0f, 0.05f);
    for (int i = 0; i < 16384; ++i)
        sum[i] = 27 * noise(random);
    const double binHz = 44100.0 / 32768;
    for (double root : {216.0, 272.14, 323.63}) // A3, C#4, E4
        for (int harmonic = 1; harmonic <= 8; ++harmonic)
            sum[static_cast<int>(std::lround(root * harmonic / binHz))] += 27.0f / harmonic;
    return sum;
}

void BM_SearchReference(benchmark::State &state)
{
    const NoteTable table = buildNoteTable();
    const SpectrumCells sum = musicLikeSum();
    for (auto _ : state)
        benchmark::DoNotOptimize(searchReference(table, sum, 2.6914861f));
}
BENCHMARK(BM_SearchReference);

// One tick that takes a transform, with a scripted engine and no controls work.
struct ReadyAudio : MeasurementAudio {
    std::vector<float> frame = std::vector<float>(16384, 0.5f);
    uint32_t channelGetData(uint32_t, void *buffer, uint32_t length) override
    {
        if (length == 0)
            return 65536;
        std::memcpy(buffer, frame.data(), frame.size() * sizeof(float));
        return 65536;
    }
    uint64_t channelSeconds2Bytes(uint32_t, double) override { return 1u << 30; }
};

struct IdleControls : MeasurementControls {
    float value = 0, maximum = 110;
    void setStartEnabled(bool) override {}
    void setStopEnabled(bool) override {}
    void setMeasureTimerEnabled(bool) override {}
    void setMeasureTimerInterval(int) override {}
    void showProgressBar() override {}
    float progressValue() const override { return value; }
    void setProgressValue(float v) override { value = v; }
    float progressMaximum() const override { return maximum; }
    void setProgressMaximum(float m) override { maximum = m; }
    void setProgressText(const std::string &) override {}
    void setFrequencyText(const std::string &) override {}
    void setBadge432Visible(bool) override {}
    void setBadgeNo432Visible(bool) override {}
    void setNoLabelVisible(bool) override {}
    void setBadgeToolTip(const std::string &) override {}
};

void BM_TickAccumulation(benchmark::State &state)
{
    auto detector = std::make_unique<DetectorState>();
    detector->recordChannel = 1;
    detector->captureSeconds = 1e6f;
    ReadyAudio audio;
    IdleControls controls;
    MeasurementCycle cycle(*detector, audio, controls);
    cycle.start();
    for (auto _ : state) {
        cycle.tick();
        if (detector->bytesCollected > (1 << 29))
            detector->bytesCollected = 0;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TickAccumulation);

} // namespace
} // namespace selvane
