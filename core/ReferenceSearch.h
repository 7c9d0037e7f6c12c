#pragma once

#include "DetectorState.h"

namespace selvane {

// Entry k is the equal-tempered frequency of piano key k + 20, where key 49
// is A4 = 440 Hz: E2 (82.40689 Hz) at k = 0 up to F#7 at k = 62.
NoteTable buildNoteTable();

constexpr float kSweepStart = 424.0f; // Hz, the first reference tried
constexpr float kSweepEnd = 448.0f;   // Hz, inclusive test; never reached exactly

// The reference after ref: ref + 0.1f, formed exactly and rounded to float.
// Between 256 and 512 that lands 3277 float spacings higher each time, so the
// n-th reference is exactly 424 + n × 0.100006103515625.
float nextReference(float ref);

// Sweeps the reference (the frequency of A4) from 424 Hz in 32-bit steps of
// 0.1 Hz while it is at most 448 Hz, and returns the reference whose best
// single pitch class puts the most weighted energy of spectrumSum on its five
// octaves of notes. Returns 440.0 when no class scores above zero.
float searchReference(const NoteTable &noteTable, const SpectrumCells &spectrumSum,
                      float binWidth);

// The verdict: 430 <= bestReference < 435.
bool is432(float bestReference);

} // namespace selvane
