#pragma once

// Helpers for tests that drive the engine through its exported functions.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "EngineApi.h"
#include "Eventually.h"
#include "MeasurementFigures.h"

namespace selvane::testing {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kRingBytes = 529200; // six seconds of 16-bit mono at 44,100 Hz
using selvane::kSpectrumCells; // the caller's array, one cell past the written ones

// Device number of the source whose server name is `driver`, or -1.
int deviceNumber(const std::string &driver);

// Opens the device of `driver`, once the engine lists it, and starts a
// 44,100 Hz mono recording; the handle, or 0.
uint32_t openAndStart(const std::string &driver);

// Polls (bounded) until at least `bytes` wait; returns the bytes waiting,
// or ENGINE_DATA_FAILED.
uint32_t waitForBytes(uint32_t handle, uint32_t bytes,
                      std::chrono::milliseconds limit = std::chrono::seconds(20));

// Polls (bounded) until the level reaches `level`; returns the last level.
float waitForLevel(uint32_t handle, float level,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));

// eventually(): the engine learns of the server's changes from its events,
// a moment after they happen.

// A spectrum array with a sentinel in every cell.
std::vector<float> sentinelSpectrum();
constexpr float kSentinel = -12345.0f;

int peakCell(const std::vector<float> &spectrum);

} // namespace selvane::testing
