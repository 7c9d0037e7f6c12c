#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace selvane {

constexpr const char *kEngineFileName = "bass.dll";

// Makes sure the engine file is in `folder`: a file that is there is used as
// found, whatever its content; a missing one is written from `bytes`.
// Returns an empty text on success, else what went wrong.
std::string provideEngineFile(const std::filesystem::path &folder,
                              std::span<const std::byte> bytes);

} // namespace selvane
