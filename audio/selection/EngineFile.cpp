#include "EngineFile.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace selvane {
namespace {

namespace fs = std::filesystem;

bool holds(const fs::path &file, std::span<const std::byte> bytes)
{
    std::ifstream in(file, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    return in && content.size() == bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const std::byte *>(content.data()));
}

// Written under a temporary name and renamed at the end, so an interrupted
// write never leaves a truncated engine that later starts would bind.
std::string writeEngineFile(const fs::path &target, std::span<const std::byte> bytes)
{
    if (bytes.empty())
        return "the program carries no copy of " + target.string();
    std::error_code error;
    const fs::path partial =
        target.parent_path() / (std::string(kEngineFileName) + ".part-" + std::to_string(getpid()));
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fs::remove(partial, error);
            return "cannot write " + target.string();
        }
    }
    fs::rename(partial, target, error);
    if (error) {
        fs::remove(partial, error);
        return "cannot create " + target.string() + ": " + error.message();
    }
    return {};
}

// The cache folder, created for the user alone where missing (its parents
// too, as the cache's own convention asks), and refused when another user
// owns it or others may write into it: the program binds code from there.
std::string makePrivateFolder(const fs::path &folder)
{
    if (folder.empty())
        return "no folder to keep the audio engine in: the program's folder is not its to "
               "write, and neither XDG_CACHE_HOME nor a home folder is known";
    fs::path made;
    for (const fs::path &part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            return "cannot create the folder " + made.string() + ": " +
                   std::generic_category().message(errno);
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return folder.string() + " is not a folder";
    if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "the folder " + folder.string() +
               " is not private (another user owns it or may write into it)";
    return {};
}

} // namespace

std::string provideEngineFile(const fs::path &programFolder, std::span<const std::byte> bytes)
{
    const fs::path folder = engineFolder(programFolder);
    std::error_code error;
    if (folder == programFolder) {
        if (fs::exists(folder / kEngineFileName, error))
            return {};
        return writeEngineFile(folder / kEngineFileName, bytes);
    }
    if (std::string problem = makePrivateFolder(folder); !problem.empty())
        return problem;
    const fs::path target = folder / kEngineFileName;
    if (fs::exists(target, error) && (bytes.empty() || holds(target, bytes)))
        return {};
    return writeEngineFile(target, bytes);
}

} // namespace selvane
