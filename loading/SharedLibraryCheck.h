#pragma once

#include <filesystem>
#include <string>

namespace selvane {

// Looks at the file at `path` the way the dynamic loader will, before it is
// loaded: an ELF shared library for this machine whose header tables and
// loadable segments all lie inside the file. The loader maps a truncated
// library as it is, and touching a page past the file's end kills the
// process with SIGBUS, so such a file must never reach dlopen.
// Returns an empty text when the file passes, else what is wrong with it.
std::string sharedLibraryProblem(const std::filesystem::path &path);

} // namespace selvane
