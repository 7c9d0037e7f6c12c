#include "ReferenceSearch.h"

#include <cmath>

// Every stored quantity below is a float, assigned as the nearest float; every
// right-hand side is worked out in double from the stored operands. The
// results (which references are visited, which cells are read) depend on
// those exact roundings, so keep the casts where they are.

namespace selvane {
namespace {

constexpr float kSweepStep = 0.1f;   // 0x3DCCCCCD = 0.100000001490116
constexpr double kTableReference = kConcertA4;
constexpr float kNoVerdictReference = static_cast<float>(kConcertA4);
constexpr int kPitchClasses = 12;
constexpr int kOctaves = 5;
constexpr int kLastCell = kSpectrumCells - 1;

} // namespace

float nextReference(float ref)
{
    return static_cast<float>(static_cast<double>(ref) + kSweepStep);
}

NoteTable buildNoteTable()
{
    NoteTable table{};
    for (int k = 0; k < kNoteCount; ++k) {
        const double exponent = ((k + 20.0) - 49.0) / 12.0;
        table[k] = static_cast<float>(kTableReference * std::pow(2.0, exponent));
    }
    return table;
}

float searchReference(const NoteTable &noteTable, const SpectrumCells &spectrumSum,
                      float binWidth)
{
    float bestReference = kNoVerdictReference;
    // Without a bin width (no channel was ever opened) there is no mapping from
    // notes to cells: report the untouched 440 Hz, which gives no 432 verdict.
    if (!(binWidth > 0.0f))
        return bestReference;

    float bestScore = 0.0f;
    NoteTable scaledNotes{};
    for (float ref = kSweepStart; ref <= kSweepEnd; ref = nextReference(ref)) {
        for (int k = 0; k < kNoteCount; ++k)
            scaledNotes[k] = static_cast<float>(static_cast<double>(ref) * noteTable[k] /
                                                kTableReference);

        for (int c = 0; c < kPitchClasses; ++c) {
            float classSum = 0.0f;
            for (int e = 0; e < kOctaves; ++e) {
                const int idx = c + 12 * e + 1;
                const double position = static_cast<double>(scaledNotes[idx]) / binWidth;
                // A very low sample rate would put high notes past the last
                // cell; such notes hold no energy.
                if (position >= kLastCell + 1)
                    continue;
                const int32_t cell = static_cast<int32_t>(std::floor(position));
                const float weight = static_cast<float>(
                    (static_cast<double>(scaledNotes[idx]) - scaledNotes[idx - 1]) / binWidth);
                classSum = static_cast<float>(static_cast<double>(classSum) +
                                              static_cast<double>(weight) * spectrumSum[cell]);
            }
            if (classSum > bestScore) {
                bestScore = classSum;
                bestReference = ref;
            }
        }
    }
    return bestReference;
}

bool is432(float bestReference)
{
    return std::floor(bestReference) <= 434.0f && bestReference >= 430.0f;
}

} // namespace selvane
