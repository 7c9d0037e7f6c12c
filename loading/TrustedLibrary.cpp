#include "TrustedLibrary.h"

#include "SharedLibraryCheck.h"
#include "TrustedFile.h"

#include <dlfcn.h>

#include <system_error>

namespace selvane {

void *openTrustedLibrary(const std::filesystem::path &path, std::string &reason)
{
    if (!path.is_absolute()) {
        reason = "the path is not absolute";
        return nullptr;
    }
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        reason = "the file does not exist";
        return nullptr;
    }
    // Judged and loaded by the same resolved path: a link cannot point the
    // loader elsewhere than what was judged, and nobody else may change
    // what a judged path leads to.
    const std::filesystem::path file = std::filesystem::canonical(path, error);
    if (error) {
        reason = "cannot find it: " + error.message();
        return nullptr;
    }
    if (std::string problem = untrustedFileReason(file); !problem.empty()) {
        reason = std::move(problem);
        return nullptr;
    }
    if (std::string problem = sharedLibraryProblem(file); !problem.empty()) {
        reason = std::move(problem);
        return nullptr;
    }
    void *library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *why = dlerror();
        reason = why ? why : "it cannot be loaded";
    }
    return library;
}

} // namespace selvane
