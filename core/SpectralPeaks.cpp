#include "SpectralPeaks.h"

#include "WiderVectors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace selvane {
namespace {

// A peak's band spans ±40 cents: wide enough for the sidebands of a singer's
// or violinist's vibrato, never less than the Hann main lobe and a cell.
const double kBandRatio = std::exp2(40.0 / 1200.0) - 1.0;
constexpr int kNarrowestBand = 3; // cells either side
// A peak's band must hold this many times the energy per cell of the ring of
// cells just outside it: white noise, averaged over a band, never does.
constexpr double kProminence = 10.0;
constexpr float kQuietest = 1e-6f; // below 16-bit dither: nothing to measure
constexpr int kCentringSteps = 3;
constexpr int kScanLanes = 8; // cells tested at once for local tops

[[gnu::always_inline]] inline
int bandHalfWidth(int cell)
{
    return std::max(kNarrowestBand, static_cast<int>(cell * kBandRatio + 0.5));
}

[[gnu::always_inline]] inline
double energyOf(const SpectrumCells &m, int i) { return static_cast<double>(m[i]) * m[i]; }

// Running sums of the cells' energy, so that any band's energy takes one
// subtraction.
class EnergySums {
public:
    [[gnu::always_inline]] EnergySums(const SpectrumCells &m, int last, std::vector<double> &sums)
        : sums_(sums)
    {
        sums_.resize(last + 2);
        sums_[0] = 0.0;
        // Four cells at a time, their energies added among themselves
        // first: the running total then waits for one addition per four
        // cells instead of four. The sums still never decrease.
        double total = 0.0;
        int i = 0;
        for (; i + 4 <= last + 1; i += 4) {
            const double e0 = energyOf(m, i), e1 = energyOf(m, i + 1);
            const double e2 = energyOf(m, i + 2), e3 = energyOf(m, i + 3);
            const double first2 = e0 + e1;
            sums_[i + 1] = total + e0;
            sums_[i + 2] = total + first2;
            sums_[i + 3] = total + (first2 + e2);
            total += first2 + (e2 + e3);
            sums_[i + 4] = total;
        }
        for (; i <= last; ++i)
            sums_[i + 1] = total += energyOf(m, i);
    }

    int last() const { return static_cast<int>(sums_.size()) - 2; }
    double energy(int from, int to) const { return sums_[to + 1] - sums_[from]; }

private:
    std::vector<double> &sums_;
};

// The energy per cell of the band of ±halfWidth cells around `middle` over
// that of the ring of cells just outside it (as wide again plus one on
// either side); infinite for a ring of silence.
[[gnu::always_inline]] inline
double prominenceOf(const EnergySums &sums, int middle, int halfWidth)
{
    const double band = sums.energy(middle - halfWidth, middle + halfWidth);
    const double ring = sums.energy(middle - 2 * halfWidth - 1, middle - halfWidth - 1) +
                        sums.energy(middle + halfWidth + 1, middle + 2 * halfWidth + 1);
    if (!(ring > 0.0))
        return band > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
    return (band / (2 * halfWidth + 1)) / (ring / (2 * (halfWidth + 1)));
}

[[gnu::always_inline]] inline
bool standsOut(const EnergySums &sums, int middle, int halfWidth)
{
    return prominenceOf(sums, middle, halfWidth) >= kProminence;
}

// For a local top (isLocalTop).
[[gnu::always_inline]] inline
bool topsItsBand(const SpectrumCells &m, int k, int halfWidth)
{
    for (int d = 4; d <= halfWidth; ++d)
        if (m[k - d] >= m[k] || m[k + d] > m[k])
            return false;
    return true;
}

struct Band {
    int middle;
    double centre; // energy centroid, cells
    double energy;
};

// The band's centroid, with the band moved onto it until it stays put;
// false when the band or its ring would leave the summed cells.
[[gnu::always_inline]] inline
bool centreBand(const SpectrumCells &m, const EnergySums &sums, int k, int halfWidth, Band &band)
{
    band.middle = k;
    for (int step = 0; step < kCentringSteps; ++step) {
        const int from = band.middle - halfWidth, to = band.middle + halfWidth;
        if (from - halfWidth - 1 < 0 || to + halfWidth + 1 > sums.last())
            return false;
        double moment = 0.0;
        for (int i = from; i <= to; ++i)
            moment += (i - band.middle) * energyOf(m, i);
        band.energy = sums.energy(from, to);
        if (!(band.energy > 0.0)) // a faint peak lost in the rounding of the sums
            return false;
        band.centre = band.middle + moment / band.energy;
        const int nearest = static_cast<int>(std::lround(band.centre));
        if (nearest == band.middle)
            break;
        band.middle = nearest;
    }
    return true;
}

// Cells that top the nearest three either side (every band spans them) and
// rise above the quietest level: the only ones that can be peaks.
[[gnu::always_inline]] inline
bool isLocalTop(const SpectrumCells &m, int k)
{
    const float c = m[k];
    return c >= m[k + 1] && c > m[k - 1] && c >= m[k + 2] && c > m[k - 2] && c >= m[k + 3] &&
           c > m[k - 3] && c > kQuietest;
}

// The same for kScanLanes cells at once: bit j for cell k + j. Each
// comparison is read from the sign of a difference: the cells are finite,
// and two finite floats differ by a nonzero amount unless equal, when the
// difference is +0. (Without AVX, eight-float comparisons would be made one
// float at a time, differences four at a time. Loads written out: a function
// returning eight floats would pass them differently with and without AVX.)
[[gnu::always_inline]] inline
unsigned localTops(const SpectrumCells &m, int k)
{
    using Floats = float __attribute__((vector_size(kScanLanes * sizeof(float))));
    using Ints = int32_t __attribute__((vector_size(kScanLanes * sizeof(int32_t))));
    using Half = int32_t __attribute__((vector_size(kScanLanes / 2 * sizeof(int32_t))));
    Floats c, l1, l2, l3, r1, r2, r3;
    const float *at = m.data() + k;
    std::memcpy(&c, at, sizeof c);
    std::memcpy(&l1, at - 1, sizeof c);
    std::memcpy(&l2, at - 2, sizeof c);
    std::memcpy(&l3, at - 3, sizeof c);
    std::memcpy(&r1, at + 1, sizeof c);
    std::memcpy(&r2, at + 2, sizeof c);
    std::memcpy(&r3, at + 3, sizeof c);
    // Negative: c above the cells on its left and the quietest level; not
    // negative: c at least the cells on its right.
    const Floats lower = l1 - c, lower2 = l2 - c, lower3 = l3 - c, quieter = kQuietest - c;
    const Floats upper = c - r1, upper2 = c - r2, upper3 = c - r3;
    Ints below, below2, below3, louder, above, above2, above3;
    std::memcpy(&below, &lower, sizeof below);
    std::memcpy(&below2, &lower2, sizeof below);
    std::memcpy(&below3, &lower3, sizeof below);
    std::memcpy(&louder, &quieter, sizeof below);
    std::memcpy(&above, &upper, sizeof below);
    std::memcpy(&above2, &upper2, sizeof below);
    std::memcpy(&above3, &upper3, sizeof below);
    const Ints tops = below & below2 & below3 & louder & ~(above | above2 | above3);
    const Ints bits = (tops >> 31) & Ints{1, 2, 4, 8, 16, 32, 64, 128};
    // The two halves' bits joined, then gathered into one lane: the halves
    // are whole registers with or without AVX.
    Half joined = __builtin_shufflevector(bits, bits, 0, 1, 2, 3) |
                  __builtin_shufflevector(bits, bits, 4, 5, 6, 7);
    joined |= __builtin_shufflevector(joined, joined, 2, 3, 0, 1);
    joined |= __builtin_shufflevector(joined, joined, 1, 0, 3, 2);
    return static_cast<unsigned>(joined[0]);
}

// Adds the peak at local top k when it tops the rest of its band and stands
// out of the ring around it.
[[gnu::always_inline]] inline
void addIfPeak(const SpectrumCells &m, const EnergySums &sums, int k, double cellHz,
               FramePeaks &found)
{
    const int halfWidth = bandHalfWidth(k);
    Band band;
    // The cheap test first: most local maxima are noise and fail it.
    if (k - 2 * halfWidth - 1 < 0 || k + 2 * halfWidth + 1 > sums.last() ||
        !standsOut(sums, k, halfWidth) ||
        !topsItsBand(m, k, halfWidth) || !centreBand(m, sums, k, halfWidth, band))
        return;
    const double prominence = prominenceOf(sums, band.middle, halfWidth);
    if (!(prominence >= kProminence))
        return;
    found.tonalEnergy += band.energy;
    found.peaks.push_back({band.centre * cellHz, band.energy, prominence});
}

} // namespace

SELVANE_WIDER_VECTORS
void findSpectralPeaks(const SpectrumCells &m, double cellHz, FramePeaks &found, int cellsHeard)
{
    found.peaks.clear();
    found.tonalEnergy = 0.0;
    found.totalEnergy = 0.0;

    // In double first: at absurd rates the cell numbers leave the int range.
    const int first =
        static_cast<int>(std::clamp(std::ceil(kLowestBandHz / cellHz), 2.0, 1.0 * kSpectrumCells));
    int last = static_cast<int>(
        std::clamp(std::floor(kHighestBandHz / cellHz), 0.0, kSpectrumCells - 3.0));
    // Every cell a peak's band and ring can reach, once centred, must be
    // heard: from about where that holds, down to where it does.
    last = std::min(last, static_cast<int>(cellsHeard / (1.0 + 3.0 * kBandRatio)) + 1);
    while (last >= first && last + 3 * bandHalfWidth(last) + 2 >= cellsHeard)
        --last;
    if (last < first)
        return;
    // Far enough for the last peak's ring, once centring has moved it.
    const EnergySums sums(m, std::min(kSpectrumCells - 1, last + 3 * bandHalfWidth(last) + 2),
                          found.energySums);
    // The total covers every cell a peak's band can reach, so that the
    // peaks' share of it never exceeds 1.
    found.totalEnergy = sums.energy(std::max(0, first - 2 * kNarrowestBand), sums.last());

    // A band and its ring need 2 × 3 + 1 cells either side of the band's
    // middle: no cell nearer the ends can be a peak, and the neighbours a
    // cell is compared with always exist.
    const int lastTop = std::min(last, kSpectrumCells - 2 * kNarrowestBand - 2);
    int k = std::max(first, 2 * kNarrowestBand + 1);
    for (; k + kScanLanes - 1 <= lastTop; k += kScanLanes)
        for (unsigned tops = localTops(m, k); tops != 0; tops &= tops - 1)
            addIfPeak(m, sums, k + std::countr_zero(tops), cellHz, found);
    for (; k <= lastTop; ++k)
        if (isLocalTop(m, k))
            addIfPeak(m, sums, k, cellHz, found);

    auto &peaks = found.peaks;
    if (peaks.size() > kMaxPeaks) {
        std::nth_element(peaks.begin(), peaks.begin() + kMaxPeaks, peaks.end(),
                         [](const SpectralPeak &a, const SpectralPeak &b) {
                             return a.energy > b.energy;
                         });
        peaks.resize(kMaxPeaks);
        std::sort(peaks.begin(), peaks.end(),
                  [](const SpectralPeak &a, const SpectralPeak &b) { return a.hz < b.hz; });
    }
}

} // namespace selvane
