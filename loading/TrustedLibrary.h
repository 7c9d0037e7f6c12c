#pragma once

#include <filesystem>
#include <string>

namespace selvane {

// Opens the shared library at `path` with dlopen (RTLD_NOW | RTLD_LOCAL),
// which runs its constructors, only after checking that the path is
// absolute, that no user but the running one and root could have written
// the file or its folders (TrustedFile.h) and that it is a sound shared
// library for this machine (SharedLibraryCheck.h). The library stays
// loaded for the life of the process. Returns its handle, or null with
// what was wrong in `reason`, worded to follow "cannot load X: ".
void *openTrustedLibrary(const std::filesystem::path &path, std::string &reason);

} // namespace selvane
