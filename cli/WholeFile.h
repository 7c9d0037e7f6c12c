#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace selvane::cli {

// Writes `bytes` as `target` through a temporary file in the same folder,
// created afresh (never an existing file or a link followed) and renamed
// only once complete, so that a half-written file never shows under the
// name and a failed one leaves nothing; a link planted under the name is
// replaced, never followed. The error when it failed.
std::optional<std::string> writeWholeFile(const std::filesystem::path &target,
                                          const std::string &bytes);

// Before any work: why `target` could not be written there (its folder
// missing or closed, the name a folder), or nothing.
std::optional<std::string> refuseUnwritable(const std::filesystem::path &target);

} // namespace selvane::cli
