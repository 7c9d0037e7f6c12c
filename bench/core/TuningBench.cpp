// What the tuning estimate costs per transform, on the frames the
// measurement tick hands it: music (many peaks), noise (many local maxima,
// no peaks) and silence.
#include "TuningEstimator.h"
#include "TuningStatistics.h"

#include "MusicSignals.h"
#include "SpectrumTransform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace selvane {
namespace {

std::unique_ptr<SpectrumCells> frameOf(const std::vector<int16_t> &samples)
{
    auto frame = std::make_unique<SpectrumCells>();
    SpectrumTransform transform;
    transform.compute(samples.data(), frame->data());
    return frame;
}

void BM_TuningFrame(benchmark::State &state, const std::vector<int16_t> &samples)
{
    const auto frame = frameOf(samples);
    TuningEstimator estimator;
    int frames = 0;
    for (auto _ : state) {
        estimator.addFrame(*frame, 44100.0, frames * 0.186);
        if (++frames == 1000) { // about three minutes of audio at a quarter's hop
            state.PauseTiming();
            estimator.clear();
            frames = 0;
            state.ResumeTiming();
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(estimator.estimate());
}
BENCHMARK_CAPTURE(BM_TuningFrame, piano_with_drums, testing::pianoWithDrums(432.0, 1.0));
BENCHMARK_CAPTURE(BM_TuningFrame, chords, testing::chordPiece(432.0, 1.0));
BENCHMARK_CAPTURE(BM_TuningFrame, white_noise, testing::whiteNoise(1.0));
BENCHMARK_CAPTURE(BM_TuningFrame, silence, std::vector<int16_t>(44100, 0));

// The estimate of three hours of frames (three wandering pitches each, a
// quarter of a transform apart), as a long file's analysis ends with it.
void BM_EstimateOfHours(benchmark::State &state)
{
    constexpr double kTransformSeconds = 32768 / 44100.0, kHop = kTransformSeconds / 4;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> wander(-4.0f, 4.0f);
    std::vector<TuningEstimator::Frame> frames;
    for (double start = 0.0; start + kTransformSeconds <= 3 * 3600.0; start += kHop) {
        TuningEstimator::Frame frame{start, kTransformSeconds, 1.0, 1.0, {}};
        for (int i = 0; i < 3; ++i)
            frame.pitches.push_back({-31.77f + wander(random), 1.0f});
        frames.push_back(std::move(frame));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(estimateFrames(frames));
}
BENCHMARK(BM_EstimateOfHours)->Unit(benchmark::kMillisecond);

// The transform itself, for scale: what every tick with audio already pays.
void BM_Transform(benchmark::State &state)
{
    const std::vector<int16_t> samples = testing::pianoWithDrums(432.0, 1.0);
    auto frame = std::make_unique<SpectrumCells>();
    SpectrumTransform transform;
    for (auto _ : state) {
        transform.compute(samples.data(), frame->data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Transform);

} // namespace
} // namespace selvane
