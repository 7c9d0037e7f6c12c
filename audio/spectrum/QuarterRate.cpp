#include "QuarterRate.h"

#include "WiderVectors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace selvane {
namespace {

// A half-band filter: a centre tap of 1/2 and taps at the odd offsets ±1,
// ±3, ... ±(2 Pairs − 1); the even offsets are zero, so a halving costs
// Pairs multiplications per output sample.
constexpr int kFirstPairs = 3;  // 44.1 to 22.05 kHz: a wide transition, 50 dB
constexpr int kSecondPairs = 6; // 22.05 to 11.025 kHz: the narrow one, 42 dB

constexpr int kQuarter = QuarterRate::kQuarterSamples; // input samples per call
constexpr int kOutputs = kQuarter / 4;
// Input sample 4 m + r is phase r's sample m; phase samples kept either side
// of the call's, and the half-rate ones.
constexpr int kHalfMargin = kSecondPairs;
constexpr int kLanes = 4;      // samples split into phases at a time
constexpr int kWideLanes = 8;  // samples filtered at a time (two steps without AVX2)
constexpr int roundUp(int n, int lanes) { return (n + lanes - 1) / lanes * lanes; }
constexpr int kPhaseMargin = roundUp(kHalfMargin + (kFirstPairs + 1) / 2 + 1, kLanes);
// Samples of each half-rate phase.
constexpr int kHalfCount = roundUp(kOutputs + 2 * kHalfMargin, kWideLanes);
constexpr int kPhaseCount = kOutputs + 2 * kPhaseMargin;
constexpr float kInt16FullScale = 32768.0f;

using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));
using WideLanes = float __attribute__((vector_size(kWideLanes * sizeof(float))));

Lanes load(const float *at)
{
    Lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// Kaiser-windowed sinc of cut-off a quarter of the rate, for `attenuationDb`
// of stop band, scaled so that the filter passes direct current unchanged.
template <int Pairs>
std::array<float, Pairs> halfBandTaps(double attenuationDb)
{
    const double beta = 0.1102 * (attenuationDb - 8.7);
    const double halfLength = 2.0 * Pairs - 1.0;
    std::array<double, Pairs> taps{};
    double sum = 0.0;
    for (int k = 0; k < Pairs; ++k) {
        const double offset = 2.0 * k + 1.0;
        const double ratio = offset / (halfLength + 1.0);
        const double window = besselI0(beta * std::sqrt(1.0 - ratio * ratio)) / besselI0(beta);
        taps[k] = std::sin(std::numbers::pi * offset / 2.0) / (std::numbers::pi * offset) * window;
        sum += taps[k];
    }
    std::array<float, Pairs> scaled{};
    for (int k = 0; k < Pairs; ++k)
        scaled[k] = static_cast<float>(taps[k] * 0.25 / sum); // 1/2 + 2 × 1/4 = 1
    return scaled;
}

const std::array<float, kFirstPairs> &firstTaps()
{
    static const auto taps = halfBandTaps<kFirstPairs>(50.0);
    return taps;
}

const std::array<float, kSecondPairs> &secondTaps()
{
    static const auto taps = halfBandTaps<kSecondPairs>(42.0);
    return taps;
}

// Where a half-band filter's samples lie for output 0: tap k's sample
// 2k + 1 after it at (k even ? afterEven : afterOdd) + Step × (k / 2), the
// one before at (k even ? beforeEven : beforeOdd) − Step × (k / 2).
struct TapSamples {
    const float *afterEven, *afterOdd, *beforeEven, *beforeOdd;
};

// One output of a half-band filter as a sum of terms in a fixed order:
// out[i] = centre[i] / 2 + Σ_k taps[k] (after + before), eight outputs at a
// time.
// Inlined (as the helpers below) so that each decimate() build has its own.
template <int Pairs, int Count, int Step>
[[gnu::always_inline]] inline
void halfBand(const float *centre, const std::array<float, Pairs> &taps, TapSamples at, float *out)
{
    static_assert(Count % kWideLanes == 0);
    WideLanes tap[Pairs];
    for (int k = 0; k < Pairs; ++k)
        tap[k] = WideLanes{} + taps[k];
    // Loads written out: a function returning eight floats would pass them
    // differently with and without AVX.
    for (int i = 0; i < Count; i += kWideLanes) {
        WideLanes sum, after, before;
        std::memcpy(&sum, centre + i, sizeof sum);
        sum *= 0.5f;
#pragma GCC unroll 16
        for (int k = 0; k < Pairs; ++k) {
            const int step = Step * (k / 2);
            const float *afterAt = (k % 2 == 0 ? at.afterEven : at.afterOdd) + step;
            std::memcpy(&after, afterAt + i, sizeof after);
            const float *beforeAt = (k % 2 == 0 ? at.beforeEven : at.beforeOdd) - step;
            std::memcpy(&before, beforeAt + i, sizeof before);
            sum += tap[k] * (after + before);
        }
        std::memcpy(out + i, &sum, sizeof sum);
    }
}

// 16-bit samples to floats, 1.0 = full scale.
[[gnu::always_inline]] inline
void widen(const int16_t *__restrict from, float *__restrict to)
{
    for (int n = 0; n < 4 * kPhaseCount; ++n)
        to[n] = from[n] * (1.0f / kInt16FullScale);
}

// Splits samples into the four phases: phase r's sample m is sample 4 m + r.
// Sixteen at a time, by halving twice: even and odd samples, then those of
// each.
[[gnu::always_inline]] inline
void splitPhases(const float *from, float *__restrict phase0, float *__restrict phase1,
                 float *__restrict phase2, float *__restrict phase3)
{
    for (int m = 0; m < kPhaseCount; m += kLanes) {
        const float *at = from + 4 * m;
        const Lanes a = load(at), b = load(at + 4), c = load(at + 8), d = load(at + 12);
        const Lanes even1 = __builtin_shufflevector(a, b, 0, 2, 4, 6);
        const Lanes odd1 = __builtin_shufflevector(a, b, 1, 3, 5, 7);
        const Lanes even2 = __builtin_shufflevector(c, d, 0, 2, 4, 6);
        const Lanes odd2 = __builtin_shufflevector(c, d, 1, 3, 5, 7);
        const Lanes columns[4] = {__builtin_shufflevector(even1, even2, 0, 2, 4, 6),
                                  __builtin_shufflevector(odd1, odd2, 0, 2, 4, 6),
                                  __builtin_shufflevector(even1, even2, 1, 3, 5, 7),
                                  __builtin_shufflevector(odd1, odd2, 1, 3, 5, 7)};
        std::memcpy(phase0 + m, &columns[0], sizeof(Lanes));
        std::memcpy(phase1 + m, &columns[1], sizeof(Lanes));
        std::memcpy(phase2 + m, &columns[2], sizeof(Lanes));
        std::memcpy(phase3 + m, &columns[3], sizeof(Lanes));
    }
}

} // namespace

static_assert(QuarterRate::kMargin == 4 * kPhaseMargin);

QuarterRate::QuarterRate()
    : widened_(4 * kPhaseCount), phases_(4 * kPhaseCount), halves_(2 * kHalfCount)
{}

SELVANE_WIDER_VECTORS
void QuarterRate::decimate(const int16_t *samples, float *out)
{
    // Phase r's sample m, from m = −kPhaseMargin on, is input sample 4 m + r.
    float *start = phases_.data();
    widen(samples - 4 * kPhaseMargin, widened_.data());
    splitPhases(widened_.data(), start, start + kPhaseCount, start + 2 * kPhaseCount,
                start + 3 * kPhaseCount);
    const float *p0 = start + kPhaseMargin - kHalfMargin;
    const float *p1 = p0 + kPhaseCount, *p2 = p0 + 2 * kPhaseCount, *p3 = p0 + 3 * kPhaseCount;

    // The half-rate signal's even samples (input 4 m) and odd ones (input
    // 4 m + 2), m from −kHalfMargin on: the first halving, with each tap's
    // samples found among the input's phases (4 m ± 1 in phases 1 and 3...).
    float *even = halves_.data(), *odd = halves_.data() + kHalfCount;
    halfBand<kFirstPairs, kHalfCount, 1>(p0, firstTaps(), {p1, p3, p3 - 1, p1 - 1}, even);
    halfBand<kFirstPairs, kHalfCount, 1>(p2, firstTaps(), {p3, p1 + 1, p1, p3 - 1}, odd);

    // The second halving: output j lies at the half-rate even sample j.
    even += kHalfMargin;
    odd += kHalfMargin;
    halfBand<kSecondPairs, kOutputs, 2>(even, secondTaps(), {odd, odd + 1, odd - 1, odd - 2}, out);
}

void QuarterRate::decimateTransform(const int16_t *samples, float *out)
{
    for (int quarter = 0; quarter < 4; ++quarter)
        decimate(samples + quarter * kQuarter, out + quarter * kOutputs);
}

} // namespace selvane
