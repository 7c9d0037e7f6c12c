#include "SpectrumTransform.h"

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
std::vector<float> makeHannWindow()
{
    std::vector<float> window(kTransformSamples);
    for (int n = 0; n < kTransformSamples; ++n)
        window[n] = static_cast<float>(
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kTransformSamples));
    return window;
}

// A sine of amplitude A at a bin centre gives |X| = A × sum(window) / 2 = A × N / 4.
constexpr float kMagnitudeScale = 4.0f / kTransformSamples;
constexpr float kInt16FullScale = 32768.0f;

// The arrays of these two loops never overlap; saying so (__restrict) lets
// the compiler vectorise them, which roughly halves the work around the FFT.
void applyWindow(const int16_t *__restrict samples, const float *__restrict window,
                 float *__restrict input)
{
    for (int n = 0; n < kTransformSamples; ++n)
        input[n] = samples[n] / kInt16FullScale * window[n];
}

void takeMagnitudes(const fftwf_complex *__restrict bins, float *__restrict magnitudes)
{
    for (int k = 0; k < kMagnitudeCells; ++k)
        magnitudes[k] = std::sqrt(bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1]) *
                        kMagnitudeScale;
}

} // namespace

struct SpectrumTransform::Plan {
    float *input = nullptr;
    fftwf_complex *output = nullptr;
    fftwf_plan plan = nullptr;
    std::vector<float> window = makeHannWindow();
};

SpectrumTransform::SpectrumTransform() : plan_(std::make_unique<Plan>())
{
    std::lock_guard lock(plannerMutex());
    plan_->input = fftwf_alloc_real(kTransformSamples);
    plan_->output = fftwf_alloc_complex(kTransformSamples / 2 + 1);
    // FFTW_ESTIMATE picks the same algorithm on every run, so the same audio
    // always gives bit-identical magnitudes (and the same verdict).
    plan_->plan = fftwf_plan_dft_r2c_1d(kTransformSamples, plan_->input, plan_->output,
                                        FFTW_ESTIMATE);
}

SpectrumTransform::~SpectrumTransform()
{
    std::lock_guard lock(plannerMutex());
    fftwf_destroy_plan(plan_->plan);
    fftwf_free(plan_->output);
    fftwf_free(plan_->input);
}

void SpectrumTransform::compute(const int16_t *samples, float *magnitudes)
{
    applyWindow(samples, plan_->window.data(), plan_->input);
    fftwf_execute(plan_->plan);
    takeMagnitudes(plan_->output, magnitudes);
}

} // namespace selvane
