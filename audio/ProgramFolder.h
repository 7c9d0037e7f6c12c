#pragma once

#include <filesystem>

namespace selvane {

constexpr const char *kEngineFileName = "bass.dll";

// The absolute folder of the running program file (from /proc/self/exe),
// empty when it cannot be found.
std::filesystem::path programFolder();

// The user's private cache folder of the program: $XDG_CACHE_HOME/selvane,
// or ~/.cache/selvane when that variable is unset or not absolute; empty
// when no home folder is known either. Neither looked at nor created here.
std::filesystem::path userCacheFolder();

// The folder whose engine file a program in `programFolder` binds: its own
// folder when the engine file is there, or when the folder is the program's
// to write (writable, no other user may write into it or the folders above
// it, and not a system folder under /usr, where installed programs never
// write); otherwise the user's cache folder (empty when none
// is known).
std::filesystem::path engineFolder(const std::filesystem::path &programFolder);

} // namespace selvane
