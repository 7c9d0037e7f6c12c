/*
 * Derives folders from the process environment: /proc/self/exe for the program, and
 * XDG_CACHE_HOME, HOME or the password entry for the cache. engineFolder combines them, checking
 * for the file in the program folder, that folder's resolved path, write access and
 * untrustedFolderReason before falling back to the cache.
 */
#include "ProgramFolder.h"

#include "TrustedFile.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace selvane {
namespace {

bool isUnderUsr(const std::filesystem::path &folder)
{
    const std::filesystem::path usr("/usr");
    // Compares path elements, not text, so /usrlocal does not count while /usr/lib does.
    auto part = folder.begin();
    for (const auto &usrPart : usr)
        if (part == folder.end() || *part++ != usrPart)
            return false;
    return true;
}

std::filesystem::path homeFolder()
{
    // An empty HOME counts as unset and falls through to the password entry of the effective user.
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    const passwd *user = ::getpwuid(::geteuid());
    return user && user->pw_dir ? std::filesystem::path(user->pw_dir) : std::filesystem::path();
}

} // namespace

std::filesystem::path programFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // read_symlink yields the program file itself; its parent is the folder.
    return error ? std::filesystem::path() : program.parent_path();
}

std::filesystem::path userCacheFolder()
{
    if (const char *cache = std::getenv("XDG_CACHE_HOME");
        cache && std::filesystem::path(cache).is_absolute())
        return std::filesystem::path(cache) / "selvane";
    const std::filesystem::path home = homeFolder();
    return home.is_absolute() ? home / ".cache" / "selvane" : std::filesystem::path();
}

std::filesystem::path engineFolder(const std::filesystem::path &programFolder)
{
    std::error_code error;
    if (std::filesystem::exists(programFolder / kEngineFileName, error))
        return programFolder;
    // Resolves symlinks so a link into /usr is judged by its target; on failure the folder as
    // given is checked instead.
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(programFolder, error);
    // A folder others may write into is no place for code the program
    // binds: anyone could plant an engine file there.
    const bool othersMayWrite = std::filesystem::is_directory(programFolder, error) &&
                                !untrustedFolderReason(programFolder).empty();
    if (!isUnderUsr(absolute.empty() ? programFolder : absolute) &&
        ::access(programFolder.c_str(), W_OK) == 0 && !othersMayWrite)
        return programFolder;
    return userCacheFolder();
}

} // namespace selvane
