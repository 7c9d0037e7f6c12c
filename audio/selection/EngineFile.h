#pragma once

#include "ProgramFolder.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace selvane {

// Makes sure the engine file a program in `programFolder` binds is in its
// place (engineFolder(), ProgramFolder.h). Beside the program, a file that
// is there is used as found, whatever its content, and a missing one is
// written from `bytes`. In the user's cache folder, which is made private
// to the user (and refused when it is not), the file is the program's own
// copy: one that differs from `bytes` is written afresh, so that a program
// of another version never binds a stale engine.
// Returns an empty text on success, else what went wrong.
std::string provideEngineFile(const std::filesystem::path &programFolder,
                              std::span<const std::byte> bytes);

} // namespace selvane
