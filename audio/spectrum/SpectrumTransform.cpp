#include "SpectrumTransform.h"

#include "QuarterRate.h"
#include "WiderVectors.h"

#include <fftw3.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace selvane {
namespace {

// FFTW's planner is not thread-safe; executing a finished plan is.
std::mutex &plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Periodic Hann window: its samples sum to exactly N / 2, which makes the
// full-scale scaling below exact at bin centres.
std::vector<float> makeHannWindow(int points)
{
    std::vector<float> window(points);
    for (int n = 0; n < points; ++n)
        window[n] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / points));
    return window;
}

// A sine of amplitude A at a bin centre gives |X| = A × sum(window) / 2 = A × N / 4.
constexpr float kMagnitudeScale = 4.0f / kTransformSamples;
constexpr float kQuarterRateScale = 4.0f / kQuarterRateSamples;
constexpr float kInt16FullScale = 32768.0f;

// The arrays of these two loops never overlap; saying so (__restrict) lets
// the compiler vectorise them, which roughly halves the work around the FFT.
void applyWindow(const int16_t *__restrict samples, const float *__restrict window,
                 float *__restrict input)
{
    for (int n = 0; n < kTransformSamples; ++n)
        input[n] = samples[n] / kInt16FullScale * window[n];
}

void applyWindow(const float *__restrict samples, const float *__restrict window,
                 float *__restrict input)
{
    for (int n = 0; n < kQuarterRateSamples; ++n)
        input[n] = samples[n] * window[n];
}

template <int Cells>
void takeMagnitudes(const fftwf_complex *__restrict bins, float scale, float *__restrict magnitudes)
{
    for (int k = 0; k < Cells; ++k)
        magnitudes[k] = std::sqrt(bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1]) * scale;
}

// One FFTW plan with its buffers and window.
struct RealTransform {
    explicit RealTransform(int points)
        : input(fftwf_alloc_real(points)), output(fftwf_alloc_complex(points / 2 + 1)),
          // FFTW_ESTIMATE picks the same algorithm on every run, so the same
          // audio always gives bit-identical magnitudes (and the same verdict).
          plan(fftwf_plan_dft_r2c_1d(points, input, output, FFTW_ESTIMATE)),
          window(makeHannWindow(points))
    {}
    ~RealTransform()
    {
        fftwf_destroy_plan(plan);
        fftwf_free(output);
        fftwf_free(input);
    }
    RealTransform(const RealTransform &) = delete;
    RealTransform &operator=(const RealTransform &) = delete;

    float *input;
    fftwf_complex *output;
    fftwf_plan plan;
    std::vector<float> window;
};

} // namespace

struct SpectrumTransform::Plan {
    RealTransform full{kTransformSamples};
    RealTransform quarterRate{kQuarterRateSamples};
    QuarterRate decimation;
    std::vector<float> decimated = std::vector<float>(kQuarterRateSamples);
};

SpectrumTransform::SpectrumTransform()
{
    std::lock_guard lock(plannerMutex());
    plan_ = std::make_unique<Plan>();
}

SpectrumTransform::~SpectrumTransform()
{
    std::lock_guard lock(plannerMutex());
    plan_.reset();
}

SELVANE_WIDER_VECTORS
void SpectrumTransform::compute(const int16_t *samples, float *magnitudes)
{
    RealTransform &t = plan_->full;
    applyWindow(samples, t.window.data(), t.input);
    fftwf_execute(t.plan);
    takeMagnitudes<kMagnitudeCells>(t.output, kMagnitudeScale, magnitudes);
}

void SpectrumTransform::computeQuarterRate(const int16_t *samples, float *magnitudes)
{
    plan_->decimation.decimateTransform(samples, plan_->decimated.data());
    computeQuarterRate(plan_->decimated.data(), magnitudes);
}

SELVANE_WIDER_VECTORS
void SpectrumTransform::computeQuarterRate(const float *quarterRate, float *magnitudes)
{
    RealTransform &t = plan_->quarterRate;
    applyWindow(quarterRate, t.window.data(), t.input);
    fftwf_execute(t.plan);
    takeMagnitudes<kQuarterRateCells>(t.output, kQuarterRateScale, magnitudes);
}

} // namespace selvane
