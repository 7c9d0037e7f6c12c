// What the parts of one quarter-rate tuning frame cost: the 4:1 decimation
// of a transform's audio, and the peak search on a frame of music (many
// peaks) and of noise (many local maxima, no peaks).
#include "QuarterRate.h"
#include "SpectralPeaks.h"

#include "MusicSignals.h"
#include "SpectrumTransform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace selvane {
namespace {

// A transform's samples with the decimation's margin either side.
std::vector<int16_t> withMargins(const std::vector<int16_t> &samples)
{
    std::vector<int16_t> padded(QuarterRate::kMargin, 0);
    padded.insert(padded.end(), samples.begin(), samples.begin() + kTransformSamples);
    padded.resize(padded.size() + QuarterRate::kMargin, 0);
    return padded;
}

void BM_QuarterRateDecimation(benchmark::State &state)
{
    const std::vector<int16_t> samples = withMargins(testing::pianoWithDrums(432.0, 1.0));
    std::vector<float> out(kQuarterRateSamples);
    QuarterRate decimation;
    for (auto _ : state) {
        decimation.decimateTransform(samples.data() + QuarterRate::kMargin, out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_QuarterRateDecimation);

void BM_PeakSearch(benchmark::State &state, const std::vector<int16_t> &audio)
{
    const std::vector<int16_t> samples = withMargins(audio);
    auto frame = std::make_unique<SpectrumCells>();
    SpectrumTransform transform;
    transform.computeQuarterRate(samples.data() + QuarterRate::kMargin, frame->data());
    FramePeaks found;
    for (auto _ : state) {
        findSpectralPeaks(*frame, 44100.0 / kTransformSamples, found, kQuarterRateCells);
        benchmark::DoNotOptimize(found.peaks.data());
    }
}
BENCHMARK_CAPTURE(BM_PeakSearch, piano_with_drums, testing::pianoWithDrums(432.0, 1.0));
BENCHMARK_CAPTURE(BM_PeakSearch, white_noise, testing::whiteNoise(1.0));

} // namespace
} // namespace selvane
