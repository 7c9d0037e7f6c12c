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

// Adds the audio files below `folder` to `found`; folders that cannot be
// listed are added as failures, so the user learns that files were missed.
void walkFolder(const fs::path &folder, std::vector<InputFile> &found)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        found.push_back(listingFailure(folder, error));
        return;
    }
    for (auto entry = fs::begin(entries); entry != fs::end(entries); entry.increment(error)) {
        const fs::path &path = entry->path();
        if (isHidden(path))
            continue;
        std::error_code statusError;
        // Links to folders are not followed: they could lead in a circle.
        if (entry->is_directory(statusError) && !entry->is_symlink(statusError))
            walkFolder(path, found);
        else if (entry->is_regular_file(statusError) && hasAudioExtension(path))
            found.push_back({path, std::nullopt});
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

std::vector<InputFile> collectInputs(const std::vector<fs::path> &arguments)
{
    std::vector<InputFile> inputs;
    for (const fs::path &argument : arguments) {
        std::error_code error;
        if (!fs::is_directory(argument, error)) {
            inputs.push_back({argument, std::nullopt});
            continue;
        }
        std::vector<InputFile> found;
        walkFolder(argument, found);
        std::sort(found.begin(), found.end(), [](const InputFile &a, const InputFile &b) {
            return naturalPathLess(a.path, b.path);
        });
        if (found.empty())
            found.push_back({argument, Failure{FailureReason::Empty, "no audio files in the folder"}});
        inputs.insert(inputs.end(), std::make_move_iterator(found.begin()),
                      std::make_move_iterator(found.end()));
    }
    return inputs;
}

} // namespace selvane::analysis
