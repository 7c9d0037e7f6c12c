#include "EngineFile.h"

#include <fstream>
#include <system_error>
#include <unistd.h>

namespace selvane {

std::string provideEngineFile(const std::filesystem::path &folder,
                              std::span<const std::byte> bytes)
{
    const std::filesystem::path target = folder / kEngineFileName;
    std::error_code error;
    if (std::filesystem::exists(target, error))
        return {};
    if (bytes.empty())
        return "the program carries no copy of " + target.string();

    // Written under a temporary name and renamed at the end, so an
    // interrupted write never leaves a truncated engine that later starts
    // would use as found.
    const std::filesystem::path partial =
        folder / (std::string(kEngineFileName) + ".part-" + std::to_string(getpid()));
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(partial, error);
            return "cannot write " + target.string();
        }
    }
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return "cannot create " + target.string() + ": " + error.message();
    }
    return {};
}

} // namespace selvane
