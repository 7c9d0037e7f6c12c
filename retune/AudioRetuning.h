#pragma once

#include "RetuneFailure.h"
#include "RetuneMethod.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace selvane::retune {

struct RetuneSettings {
    double pitchRatio = 1.0; // target over source tuning
    RetuneMethod method = RetuneMethod::KeepTempo;
    // When set and true, the work stops at the next frame and fails as
    // "interrupted" (set from a signal handler: lock-free).
    const std::atomic<bool> *stop = nullptr;
    // Told the share of the input written so far (0..1) after each decoded
    // frame, when the input tells its length; may be empty.
    std::function<void(double share)> progress;
    // Told, before the writing, each thing the output cannot keep as the
    // input has it (a cover picture, tags, a channel layout); may be empty.
    std::function<void(const std::string &note)> note;
};

// Decodes `input` at full resolution (its rate, depth and channels), moves
// its pitch by the ratio and encodes the result into the open, empty file
// `fd` in the format that `outputName`'s extension and the input choose,
// with the input's tags, cover pictures and the note as a tag. Streams
// through in blocks: memory does not grow with the input's length.
// Refuses, before any work, an input that cannot be written as
// `outputName`: an extension whose format cannot be written, a channel
// count its encoder does not take, video that `method` would put out of
// step with the sound.
[[nodiscard]]
std::optional<RetuneFailure> checkWritable(const std::filesystem::path &input,
                                           const std::filesystem::path &outputName,
                                           RetuneMethod method);

[[nodiscard]]
std::optional<RetuneFailure> writeRetuned(const std::filesystem::path &input, int fd,
                                          const std::filesystem::path &outputName,
                                          const RetuneSettings &settings, const std::string &note);

} // namespace selvane::retune
