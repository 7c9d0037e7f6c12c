/*
 * Writes one tuning picture per analysed file into a folder. open() makes the folder and then
 * loads the picture plug-in. Each write() renders the analysis through the plug-in, takes a unique
 * name from PlotNames and stores the bytes with writeFileInFolder. That function writes a
 * temporary file and renames it onto the target.
 */
#include "PlotFolder.h"

#include "ErrorText.h"
#include "OutcomeText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace selvane::cli {
namespace {

namespace fs = std::filesystem;

// Keeps writing until every byte is out and retries a write cut short by a signal; any other
// failure, or a write of zero bytes, returns false with errno left for the caller.
bool writeAll(int fd, const std::string &bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

} // namespace

std::optional<std::string> writeFileInFolder(const fs::path &folder, const std::string &name,
                                             const std::string &bytes)
{
    const fs::path target = folder / name;
    fs::path temporary;
    int fd = -1;
    // Each attempt names the temporary file by process id and counter. O_EXCL fails on a name that
    // already exists and moves on to the next counter. O_NOFOLLOW refuses a link at that name.
    // After 101 tries, or on any error but EEXIST, it gives up.
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = folder / ("." + name + "." + std::to_string(getpid()) + "-" +
                              std::to_string(attempt) + ".part");
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            return "cannot write " + analysis::printablePath(target) + ": " + systemErrorText(errno);
    }
    const bool written = writeAll(fd, bytes);
    // Saved before close, which may change errno.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        // When the bytes were written but close failed, close's errno is reported; otherwise it is
        // the write's.
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return "cannot write " + analysis::printablePath(target) + ": " + systemErrorText(error);
    }
    // rename replaces whatever holds the target name, a link included, in one step, so readers see
    // either the old file or the whole new one.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return "cannot write " + analysis::printablePath(target) + ": " + systemErrorText(error);
    }
    return std::nullopt;
}

std::variant<std::unique_ptr<PlotFolder>, std::string>
PlotFolder::open(const fs::path &folder, picture::PluginFormat format)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return "cannot make the folder " + analysis::printablePath(folder) + ": " + error.message();
    // Makes sure the path is a folder before any picture is written into it.
    if (!fs::is_directory(folder, error))
        return analysis::printablePath(folder) + " is not a folder";
    // Loaded only after the folder is ready, so a folder error is reported without loading the
    // plug-in.
    auto plugin = PicturePluginLoader::open();
    if (auto *failure = std::get_if<std::string>(&plugin))
        return *failure;
    return std::unique_ptr<PlotFolder>(new PlotFolder(
        folder, format, std::move(std::get<std::unique_ptr<PicturePluginLoader>>(plugin))));
}

PlotFolder::PlotFolder(fs::path folder, picture::PluginFormat format,
                       std::unique_ptr<PicturePluginLoader> plugin)
    : folder_(std::move(folder)), format_(format), plugin_(std::move(plugin)),
      names_(format == picture::PluginFormat::Png ? "png" : "svg")
{
}

std::optional<std::string> PlotFolder::write(const fs::path &input, const analysis::Analysis &result)
{
    picture::PictureData data;
    data.title = analysis::printablePath(input.filename());
    data.details = result.tuningDetails;
    data.reference = result.reference;
    const std::string bytes = plugin_->render(data, format_);
    // The name is taken even when rendering failed, and it names the picture in the error.
    const std::string name = names_.next(input);
    if (bytes.empty())
        return "cannot draw the picture " + analysis::printablePath(folder_ / name);
    return writeFileInFolder(folder_, name, bytes);
}

} // namespace selvane::cli
