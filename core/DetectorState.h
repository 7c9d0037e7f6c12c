#pragma once

#include "MeasurementFigures.h"

#include <array>
#include <cstdint>

namespace selvane {

constexpr int kNoteCount = 63; // entries of the note table

using NoteTable = std::array<float, kNoteCount>;         // Hz
using SpectrumCells = std::array<float, kSpectrumCells>; // magnitudes

// The measurement fields of the main window, created zeroed and kept for
// the life of the window.
struct DetectorState {
    float captureSeconds = 0.0f;  // length of one measurement, s
    int32_t bytesCollected = 0;   // bytes the running measurement has consumed
    uint32_t recordChannel = 0;   // engine handle of the recording, 0 = none
    float sampleRate = 0.0f;      // Hz of the recording channel, 0 = none
    float binWidth = 0.0f;        // sampleRate / kBinWidthDivisor: Hz per cell in the search
    NoteTable noteTable{};        // equal-tempered note frequencies, Hz
    SpectrumCells spectrumSum{};  // running sum of transform magnitudes
    SpectrumCells spectrumFrame{}; // the latest transform's magnitudes
};

} // namespace selvane
