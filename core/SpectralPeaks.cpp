#include "SpectralPeaks.h"

#include <algorithm>
#include <cmath>

namespace selvane {
namespace {

constexpr double kLowestHz = 50.0;
constexpr double kHighestHz = 5000.0;
// A peak's band spans ±40 cents: wide enough for the sidebands of a singer's
// or violinist's vibrato, never less than the Hann main lobe and a cell.
const double kBandRatio = std::exp2(40.0 / 1200.0) - 1.0;
constexpr int kNarrowestBand = 3; // cells either side
// A peak's band must hold this many times the energy per cell of the ring of
// cells just outside it. Noise averaged over a band seldom tops 2.
constexpr double kProminence = 10.0;
constexpr double kQuietest = 1e-6; // below 16-bit dither: nothing to measure
constexpr int kCentringSteps = 3;

double energyOf(const SpectrumCells &m, int k) { return static_cast<double>(m[k]) * m[k]; }

int bandHalfWidth(int cell)
{
    return std::max(kNarrowestBand, static_cast<int>(std::lround(cell * kBandRatio)));
}

bool topsItsBand(const SpectrumCells &m, int k, int halfWidth)
{
    for (int d = 3; d <= halfWidth; ++d)
        if (m[k - d] >= m[k] || m[k + d] > m[k])
            return false;
    return true;
}

double bandEnergy(const SpectrumCells &m, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i <= to; ++i)
        sum += energyOf(m, i);
    return sum;
}

// The band's energy centroid (cells) and energy, with the band moved onto
// the centroid until it stays put; nullopt-like false when the band would
// leave the searchable cells.
bool centreBand(const SpectrumCells &m, int k, int halfWidth, double &centre, double &energy)
{
    int middle = k;
    for (int step = 0; step < kCentringSteps; ++step) {
        if (middle - 2 * halfWidth - 1 < 0 || middle + 2 * halfWidth + 1 >= kSpectrumCells - 1)
            return false;
        double weighted = 0.0;
        energy = 0.0;
        for (int i = middle - halfWidth; i <= middle + halfWidth; ++i) {
            energy += energyOf(m, i);
            weighted += i * energyOf(m, i);
        }
        centre = weighted / energy;
        const int nearest = static_cast<int>(std::lround(centre));
        if (nearest == middle)
            break;
        middle = nearest;
    }
    return true;
}

bool standsOut(const SpectrumCells &m, double centre, int halfWidth, double energy)
{
    const int middle = static_cast<int>(std::lround(centre));
    const double ring = bandEnergy(m, middle - 2 * halfWidth - 1, middle - halfWidth - 1) +
                        bandEnergy(m, middle + halfWidth + 1, middle + 2 * halfWidth + 1);
    return energy / (2 * halfWidth + 1) >= kProminence * ring / (2 * (halfWidth + 1));
}

} // namespace

void findSpectralPeaks(const SpectrumCells &m, double cellHz, FramePeaks &found)
{
    found.peaks.clear();
    found.tonalEnergy = 0.0;
    found.totalEnergy = 0.0;

    // In double first: at absurd rates the cell numbers leave the int range.
    const int first = static_cast<int>(std::clamp(std::ceil(kLowestHz / cellHz), 2.0, 1.0 * kSpectrumCells));
    const int last = static_cast<int>(std::clamp(std::floor(kHighestHz / cellHz), 0.0, kSpectrumCells - 3.0));
    // The total covers every cell a peak's band can reach, so that the
    // peaks' share of it never exceeds 1.
    found.totalEnergy = bandEnergy(m, std::max(0, first - 2 * kNarrowestBand),
                                   std::min(kSpectrumCells - 1, last + 2 * bandHalfWidth(last)));
    for (int k = first; k <= last; ++k) {
        if (!(m[k] > kQuietest && m[k] > m[k - 1] && m[k] >= m[k + 1] && m[k] > m[k - 2] &&
              m[k] >= m[k + 2]))
            continue;
        const int halfWidth = bandHalfWidth(k);
        double centre = 0.0, energy = 0.0;
        if (!topsItsBand(m, k, halfWidth) || !centreBand(m, k, halfWidth, centre, energy) ||
            !standsOut(m, centre, halfWidth, energy))
            continue;
        found.tonalEnergy += energy;
        found.peaks.push_back({centre * cellHz, energy});
    }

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
