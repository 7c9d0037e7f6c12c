#include "OutputFile.h"

#include "OutputFolders.h"
#include "UnfinishedOutputs.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace selvane::retune {
namespace {

// The process's file creation mask, read without changing it (umask()
// would change it for every thread for a moment).
mode_t creationMask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

// Renames without replacing an existing file, atomically where the file
// system can (else by a hard link, which is just as exclusive). Returns 0
// or an errno.
[[nodiscard]] int renameNoReplace(const std::filesystem::path &from, const std::filesystem::path &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

// Writes the file's data to disk a few megabytes at a time, looking at the
// stop between the steps: flushing a long output can take seconds, and a
// stop would wait for all of it. Failures name `finalPath`.
constexpr off_t kFlushStepBytes = off_t{4} << 20;

[[nodiscard]] std::optional<RetuneFailure> flush(int fd, const std::filesystem::path &finalPath,
                                                 const std::atomic<bool> *stop)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return writeFailure(finalPath, errno);
    for (off_t at = 0; at < status.st_size; at += kFlushStepBytes) {
        if (stop && stop->load())
            return interruptedFailure();
        // Where the file system cannot, fdatasync alone does it.
        if (::sync_file_range(fd, at, kFlushStepBytes,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER) != 0)
            break;
    }
    if (::fdatasync(fd) != 0)
        return writeFailure(finalPath, errno);
    return std::nullopt;
}

// The hidden name a file is written under, as mkstemps takes it, with the
// length of what follows the random part.
struct TemporaryName {
    std::string pattern;
    int suffixLength;
};

// ".song.432.XXXXXX.flac" beside the final file: its extension kept, within
// the bytes a file name may have. A long stem is shortened, at the start of
// a character; the six random characters keep the name unique.
TemporaryName temporaryName(const std::filesystem::path &finalPath)
{
    constexpr std::string_view kUnique = ".XXXXXX";
    std::string stem = finalPath.stem().string(), extension = finalPath.extension().string();
    if (1 + kUnique.size() + extension.size() > NAME_MAX)
        extension.clear();
    const size_t room = NAME_MAX - 1 - kUnique.size() - extension.size();
    if (stem.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80)
            --cut; // a UTF-8 continuation byte: the character starts earlier
        stem.resize(cut);
    }
    const std::string name = "." + stem + std::string(kUnique) + extension;
    return {(finalPath.parent_path() / name).string(), static_cast<int>(extension.size())};
}

} // namespace

std::variant<std::unique_ptr<OutputFile>, RetuneFailure>
OutputFile::create(const std::filesystem::path &finalPath)
{
    const std::filesystem::path folder = finalPath.parent_path();
    std::lock_guard lock(outputFoldersLock());
    if (auto failure = makeOutputFolders(folder))
        return *failure;
    TemporaryName name = temporaryName(finalPath);
    const int fd = ::mkostemps(name.pattern.data(), name.suffixLength, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        removeMadeFolders(folder);
        return writeFailure(finalPath, error);
    }
    std::unique_ptr<OutputFile> file(new OutputFile(fd, name.pattern, finalPath));
    file->listed_ = std::make_unique<UnfinishedOutput>(file->temporary_, madeFoldersAt(folder));
    return file;
}

OutputFile::OutputFile(int fd, std::filesystem::path temporary, std::filesystem::path finalPath)
    : fd_(fd), temporary_(std::move(temporary)), final_(std::move(finalPath))
{
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_) {
        std::lock_guard lock(outputFoldersLock());
        ::unlink(temporary_.c_str());
        removeMadeFolders(final_.parent_path());
    }
}

std::optional<RetuneFailure> OutputFile::commit(bool replace, const std::atomic<bool> *stop)
{
    // mkstemp made it private to the owner; a new file takes the usual mode.
    if (::fchmod(fd_, 0666 & ~creationMask()) != 0)
        return writeFailure(final_, errno);
    if (auto failure = flush(fd_, final_, stop))
        return failure;
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        return writeFailure(final_, errno);
    if (stop && stop->load())
        return interruptedFailure();
    const int error = replace ? (std::rename(temporary_.c_str(), final_.c_str()) == 0 ? 0 : errno)
                              : renameNoReplace(temporary_, final_);
    if (error == EEXIST)
        return existsFailure(final_);
    if (error != 0)
        return writeFailure(final_, error);
    committed_ = true;
    listed_.reset();
    return std::nullopt;
}

RetuneFailure existsFailure(const std::filesystem::path &path)
{
    return {RetuneFailureReason::Exists, path.string() + " already exists; --force replaces it"};
}

} // namespace selvane::retune
