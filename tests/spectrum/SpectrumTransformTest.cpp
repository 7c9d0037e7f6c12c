// The shared transform on synthetic signals: each input has a known spectrum.

#include "QuarterRate.h"
#include "SpectrumTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace selvane {
namespace {

constexpr float kSentinel = -777.0f;
constexpr double kFullScale = 32767.0;

// The caller's array has one cell more than the transform writes.
std::vector<float> transform(const std::vector<int16_t> &samples)
{
    SpectrumTransform spectrum;
    std::vector<float> cells(kMagnitudeCells + 1, kSentinel);
    spectrum.compute(samples.data(), cells.data());
    EXPECT_EQ(cells[kMagnitudeCells], kSentinel) << "wrote past the last cell";
    return cells;
}

// A sine of `amplitude` (1 = full scale) at `cycles` per transform length.
std::vector<int16_t> sine(double cycles, double amplitude)
{
    std::vector<int16_t> samples(kTransformSamples);
    for (int n = 0; n < kTransformSamples; ++n)
        samples[n] = static_cast<int16_t>(std::lround(
            amplitude * kFullScale * std::sin(2.0 * std::numbers::pi * cycles * n / kTransformSamples)));
    return samples;
}

// Largest magnitude outside cells [from, to].
float largestOutside(const std::vector<float> &cells, int from, int to)
{
    float largest = 0.0f;
    for (int k = 0; k < kMagnitudeCells; ++k)
        if (k < from || k > to)
            largest = std::max(largest, cells[k]);
    return largest;
}

TEST(SpectrumTransform, SilenceGivesZeros)
{
    const std::vector<float> cells = transform(std::vector<int16_t>(kTransformSamples, 0));
    EXPECT_EQ(largestOutside(cells, -1, -1), 0.0f);
}

TEST(SpectrumTransform, DirectCurrentFillsOnlyTheFirstTwoCells)
{
    // The Hann window's own spectrum is N/2 at offset 0 and N/4 at offset 1:
    // a DC of 0.5 reads 2 × 0.5 in cell 0 and 0.5 in cell 1.
    const std::vector<float> cells = transform(std::vector<int16_t>(kTransformSamples, 16384));
    EXPECT_NEAR(cells[0], 1.0f, 1e-4f);
    EXPECT_NEAR(cells[1], 0.5f, 1e-4f);
    EXPECT_LT(largestOutside(cells, 0, 1), 1e-4f);
}

TEST(SpectrumTransform, SineAtABinCentreReadsItsAmplitude)
{
    struct Case {
        int bin;
        double amplitude;
    };
    for (const Case &c : {Case{100, 1.0}, Case{321, 0.5}, Case{8000, 0.25}, Case{16383, 1.0}}) {
        const std::vector<float> cells = transform(sine(c.bin, c.amplitude));
        SCOPED_TRACE(c.bin);
        EXPECT_NEAR(cells[c.bin], c.amplitude, 1e-3);
        EXPECT_NEAR(cells[c.bin - 1], c.amplitude / 2, 1e-3) << "Hann spreads half into each neighbour";
        if (c.bin + 1 < kMagnitudeCells) {
            EXPECT_NEAR(cells[c.bin + 1], c.amplitude / 2, 1e-3);
        }
        EXPECT_LT(largestOutside(cells, c.bin - 1, c.bin + 1), 1e-3f);
    }
}

TEST(SpectrumTransform, SineBetweenBinsSplitsEvenlyWithTheHannLoss)
{
    // Half a bin off centre, the Hann window's main lobe reads 8 / (3 pi),
    // about 0.849 of the amplitude, in each of the two nearest cells.
    const std::vector<float> cells = transform(sine(200.5, 1.0));
    const double expected = 8.0 / (3.0 * std::numbers::pi);
    EXPECT_NEAR(cells[200], expected, 2e-3);
    EXPECT_NEAR(cells[201], expected, 2e-3);
    EXPECT_NEAR(cells[200], cells[201], 1e-4);
    EXPECT_LT(largestOutside(cells, 199, 202), cells[200] * 0.2f);
}

TEST(SpectrumTransform, ImpulseAtTheWindowsCentreIsFlat)
{
    std::vector<int16_t> samples(kTransformSamples, 0);
    samples[kTransformSamples / 2] = 32767; // where the window is 1
    const std::vector<float> cells = transform(samples);
    const float expected = 4.0f / kTransformSamples * 32767.0f / 32768.0f;
    const auto [low, high] = std::minmax_element(cells.begin(), cells.end() - 1);
    EXPECT_NEAR(*low, expected, expected * 1e-3f);
    EXPECT_NEAR(*high, expected, expected * 1e-3f);
}

TEST(SpectrumTransform, ImpulseAtTheWindowsEdgeVanishes)
{
    std::vector<int16_t> samples(kTransformSamples, 0);
    samples[0] = -32768; // the periodic Hann window is 0 there
    EXPECT_EQ(largestOutside(transform(samples), -1, -1), 0.0f);
}

TEST(SpectrumTransform, TheSameAudioGivesTheSameMagnitudesEveryTime)
{
    const std::vector<int16_t> samples = sine(432.0 * kTransformSamples / 44100.0, 0.7);
    SpectrumTransform spectrum;
    std::vector<float> first(kMagnitudeCells), second(kMagnitudeCells);
    spectrum.compute(samples.data(), first.data());
    spectrum.compute(samples.data(), second.data());
    EXPECT_EQ(first, second);
    EXPECT_EQ(transform(samples), [&] {
        std::vector<float> withSentinel = first;
        withSentinel.push_back(kSentinel);
        return withSentinel;
    }()) << "a second transform object computes the same";
    EXPECT_EQ(std::max_element(first.begin(), first.end()) - first.begin(), 321);
}


// The quarter-rate transform of a transform's samples: the same cells, of
// the same width, below kQuarterRateCells; nothing folded onto them from
// above the quarter rate's band. The samples carry the decimation's margin.
std::vector<float> quarterRateTransform(const std::vector<int16_t> &withMargins)
{
    SpectrumTransform spectrum;
    std::vector<float> cells(kQuarterRateCells + 1, kSentinel);
    spectrum.computeQuarterRate(withMargins.data() + QuarterRate::kMargin, cells.data());
    EXPECT_EQ(cells[kQuarterRateCells], kSentinel) << "wrote past the last cell";
    return cells;
}

// A sine at `cycles` per transform over a transform and the margins.
std::vector<int16_t> sineWithMargins(double cycles, double amplitude)
{
    std::vector<int16_t> samples(kTransformSamples + 2 * QuarterRate::kMargin);
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<int16_t>(std::lround(
            amplitude * kFullScale *
            std::sin(2.0 * std::numbers::pi * cycles * (double(n) - QuarterRate::kMargin) / kTransformSamples)));
    return samples;
}

TEST(QuarterRateTransform, CellsInItsBandReadAsTheFullTransformsDo)
{
    // Between cells and on them, low and near the band's edge.
    for (const double cycles : {60.0, 440.5, 1234.25, 2500.0, 3200.5}) {
        SCOPED_TRACE(cycles);
        const std::vector<int16_t> samples = sineWithMargins(cycles, 0.5);
        const std::vector<int16_t> transformOnly(samples.begin() + QuarterRate::kMargin,
                                                 samples.end() - QuarterRate::kMargin);
        const std::vector<float> full = transform(transformOnly);
        const std::vector<float> quarter = quarterRateTransform(samples);
        const int centre = static_cast<int>(cycles);
        for (int k = centre - 3; k <= centre + 3; ++k)
            EXPECT_NEAR(quarter[k], full[k], 0.01 * full[centre]) << "cell " << k; // 0.1 dB
    }
}

TEST(QuarterRateTransform, WhatLiesAboveItsBandDoesNotFoldIntoIt)
{
    // 6.6 to 20 kHz at 44.1 kHz: without the low-pass these would read as
    // full-size sines at 11,025 Hz minus their frequency (or its multiples).
    for (const double cycles : {4930.0, 6000.0, 8000.0, 12000.0, 14000.0}) {
        SCOPED_TRACE(cycles);
        const std::vector<float> quarter = quarterRateTransform(sineWithMargins(cycles, 1.0));
        float largest = 0.0f;
        for (int k = 0; k < kQuarterRateCells; ++k)
            largest = std::max(largest, quarter[k]);
        EXPECT_LT(largest, 0.01f) << "40 dB below full scale";
    }
}

TEST(QuarterRateTransform, SamplesDoNotDependOnWhereTheAudioIsCut)
{
    // Decimated as one transform or as a transform starting a quarter
    // later, the shared samples are the same.
    std::vector<int16_t> samples(kTransformSamples * 2);
    uint32_t state = 1;
    for (auto &sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(state >> 16);
    }
    QuarterRate decimation;
    std::vector<float> first(kQuarterRateSamples), later(kQuarterRateSamples);
    decimation.decimateTransform(samples.data() + QuarterRate::kMargin, first.data());
    decimation.decimateTransform(samples.data() + QuarterRate::kMargin + kTransformSamples / 4,
                                 later.data());
    for (int j = 0; j + kQuarterRateSamples / 4 < kQuarterRateSamples; ++j)
        ASSERT_EQ(later[j], first[j + kQuarterRateSamples / 4]) << "sample " << j;
}

} // namespace
} // namespace selvane
