// One spectrum request (take 32,768 samples out of the recording buffer,
// window, transform, magnitudes) against a bare FFTW execution of the same
// transform on the same data. The goal: within 1.3 times the bare transform.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "RecordingChannel.h"

namespace {

using selvane::kMagnitudeCells;
using selvane::kTransformSamples;

std::vector<int16_t> testSine()
{
    std::vector<int16_t> samples(kTransformSamples);
    for (int n = 0; n < kTransformSamples; ++n)
        samples[n] = static_cast<int16_t>(16384 * std::sin(2 * std::numbers::pi * 432 * n / 44100.0));
    return samples;
}

void SpectrumRequest(benchmark::State &state)
{
    const std::vector<int16_t> samples = testSine();
    selvane::engine::RecordingChannel channel(44100);
    std::vector<float> magnitudes(kMagnitudeCells + 1);
    for (auto _ : state) {
        state.PauseTiming(); // the sound server's side: recording the audio
        channel.buffer().write(samples.data(), samples.size());
        state.ResumeTiming();
        benchmark::DoNotOptimize(channel.takeSpectrum(magnitudes.data()));
        benchmark::ClobberMemory();
    }
}

void BareFftw(benchmark::State &state)
{
    const std::vector<int16_t> samples = testSine();
    float *input = fftwf_alloc_real(kTransformSamples);
    fftwf_complex *output = fftwf_alloc_complex(kTransformSamples / 2 + 1);
    // The planner flag the engine's transform uses.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(kTransformSamples, input, output, FFTW_ESTIMATE);
    for (int n = 0; n < kTransformSamples; ++n)
        input[n] = samples[n] / 32768.0f;
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(output);
    fftwf_free(input);
}

} // namespace

BENCHMARK(SpectrumRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareFftw)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
