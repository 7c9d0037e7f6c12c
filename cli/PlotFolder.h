#pragma once

#include "AnalysisOutcome.h"
#include "InputIdentity.h"
#include "PicturePluginLoader.h"
#include "PlotNames.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace selvane::cli {

// --plot DIR: one picture of the tuning per file analysed, written into the
// folder under a safe name of its own (PlotNames). A picture is written
// under a temporary name and then renamed, so a half-written picture never
// shows and a link planted under its name is replaced, never followed out of
// the folder.
class PlotFolder {
public:
    // Creates the folder when missing and opens the picture plug-in; the
    // error says what failed. `inputs` (which must outlive the folder) are
    // never written over.
    static std::variant<std::unique_ptr<PlotFolder>, std::string>
    open(const std::filesystem::path &folder, picture::PluginFormat format,
         const analysis::InputSet &inputs);

    // The picture of one file's analysis; the error when it could not be
    // written, or when its name is one of the inputs.
    std::optional<std::string> write(const std::filesystem::path &input,
                                     const analysis::Analysis &result);

private:
    PlotFolder(std::filesystem::path folder, picture::PluginFormat format,
               std::unique_ptr<PicturePluginLoader> plugin, const analysis::InputSet &inputs);

    std::filesystem::path folder_;
    picture::PluginFormat format_;
    std::unique_ptr<PicturePluginLoader> plugin_;
    PlotNames names_;
    const analysis::InputSet &inputs_;
};

} // namespace selvane::cli
