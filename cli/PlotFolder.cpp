#include "PlotFolder.h"

#include "ErrorText.h"
#include "OutcomeText.h"
#include "WholeFile.h"

namespace selvane::cli {
namespace fs = std::filesystem;

std::variant<std::unique_ptr<PlotFolder>, std::string>
PlotFolder::open(const fs::path &folder, picture::PluginFormat format,
                 const analysis::InputSet &inputs)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return "cannot make the folder " + analysis::printablePath(folder) + ": " + error.message();
    if (!fs::is_directory(folder, error))
        return analysis::printablePath(folder) + " is not a folder";
    auto plugin = PicturePluginLoader::open();
    if (auto *failure = std::get_if<std::string>(&plugin))
        return *failure;
    return std::unique_ptr<PlotFolder>(new PlotFolder(
        folder, format, std::move(std::get<std::unique_ptr<PicturePluginLoader>>(plugin)), inputs));
}

PlotFolder::PlotFolder(fs::path folder, picture::PluginFormat format,
                       std::unique_ptr<PicturePluginLoader> plugin, const analysis::InputSet &inputs)
    : folder_(std::move(folder)), format_(format), plugin_(std::move(plugin)),
      names_(format == picture::PluginFormat::Png ? "png" : "svg"), inputs_(inputs)
{
}

std::optional<std::string> PlotFolder::write(const fs::path &input, const analysis::Analysis &result)
{
    picture::PictureData data;
    data.title = analysis::printablePath(input.filename());
    data.details = result.tuningDetails;
    data.reference = result.reference;
    const std::string bytes = plugin_->render(data, format_);
    const std::string name = names_.next(input);
    if (bytes.empty())
        return "cannot draw the picture " + analysis::printablePath(folder_ / name);
    const fs::path target = folder_ / name;
    if (inputs_.inputAt(target))
        return "cannot write " + analysis::printablePath(target) + ": it is one of the inputs";
    return writeWholeFile(target, bytes);
}

} // namespace selvane::cli
