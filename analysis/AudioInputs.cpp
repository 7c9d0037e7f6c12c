#include "AudioInputs.h"

#include "NaturalOrder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <system_error>

namespace selvane::analysis {
namespace fs = std::filesystem;
namespace {

constexpr std::array<std::string_view, 26> kAudioExtensions = {
    ".aac", ".ac3", ".aif", ".aifc", ".aiff", ".amr", ".ape", ".au",  ".caf",
    ".dts", ".flac", ".m4a", ".m4b", ".mka", ".mp2", ".mp3", ".mpc", ".oga",
    ".ogg", ".opus", ".snd", ".spx", ".tta", ".w64", ".wav", ".wma",
};

bool isHidden(const fs::path &path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

InputFile listingFailure(const fs::path &folder, const std::error_code &error)
{
    return {folder, Failure{FailureReason::Unreadable, "cannot list the folder: " + error.message()}};
}

// An entry named as an audio file: to analyse when it is a regular file (or
// a link to one), else a failure saying why it was skipped.
InputFile audioEntry(const fs::directory_entry &entry)
{
    std::error_code error;
    const fs::file_status target = entry.status(error);
    if (fs::is_regular_file(target))
        return {entry.path(), std::nullopt};
    if (target.type() == fs::file_type::not_found)
        return {entry.path(), Failure{FailureReason::Missing, "skipped: a link to nothing"}};
    if (error)
        return {entry.path(), Failure{FailureReason::Unreadable, "skipped: " + error.message()}};
    return {entry.path(), Failure{FailureReason::Unreadable, "skipped: not a regular file"}};
}

// Adds the audio files below `folder` to `found`; folders that cannot be
// listed, and pipes or broken links named as audio files, are added as
// failures, so the user learns that files were missed.
void walkFolder(const fs::path &folder, std::vector<InputFile> &found, const std::stop_token &stop)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        found.push_back(listingFailure(folder, error));
        return;
    }
    for (auto entry = fs::begin(entries); entry != fs::end(entries) && !stop.stop_requested();
         entry.increment(error)) {
        const fs::path &path = entry->path();
        if (isHidden(path))
            continue;
        std::error_code statusError;
        // Links to folders are not followed: they could lead in a circle.
        if (entry->is_directory(statusError)) {
            if (!entry->is_symlink(statusError))
                walkFolder(path, found, stop);
        } else if (hasAudioExtension(path)) {
            found.push_back(audioEntry(*entry));
        }
    }
    // A failed step ends the listing.
    if (error)
        found.push_back(listingFailure(folder, error));
}

} // namespace

std::span<const std::string_view> audioExtensions()
{
    return kAudioExtensions;
}

bool hasAudioExtension(const fs::path &path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kAudioExtensions.begin(), kAudioExtensions.end(), extension) !=
           kAudioExtensions.end();
}

std::vector<InputFile> collectInputs(const std::vector<fs::path> &arguments, std::stop_token stop)
{
    std::vector<InputFile> inputs;
    for (const fs::path &argument : arguments) {
        if (stop.stop_requested())
            break;
        std::error_code error;
        if (!fs::is_directory(argument, error)) {
            inputs.push_back({argument, std::nullopt});
            continue;
        }
        std::vector<InputFile> found;
        walkFolder(argument, found, stop);
        std::sort(found.begin(), found.end(), [](const InputFile &a, const InputFile &b) {
            return naturalPathLess(a.path, b.path);
        });
        if (found.empty() && !stop.stop_requested())
            found.push_back({argument, Failure{FailureReason::Empty, "no audio files in the folder"}});
        inputs.insert(inputs.end(), std::make_move_iterator(found.begin()),
                      std::make_move_iterator(found.end()));
    }
    return inputs;
}

} // namespace selvane::analysis
