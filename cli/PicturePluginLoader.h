#pragma once

#include "PicturePlugin.h"

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace selvane::cli {

// The picture plug-in, opened on demand: Qt loads into the process only
// with it, so a run without pictures starts as lean as before.
class PicturePluginLoader {
public:
    // Opens the plug-in beside the program, else in the program library
    // folder of the installed layout; always by absolute path, never through
    // the library search path. The first one found is the one used: one
    // that another user could have written is refused, not passed over.
    // The error names what was tried, or why the file found was refused.
    static std::variant<std::unique_ptr<PicturePluginLoader>, std::string> open();

    // The picture file's bytes; empty when the plug-in could not make it.
    std::string render(const picture::PictureData &data, picture::PluginFormat format) const;

private:
    explicit PicturePluginLoader(SelvaneRenderPicture render) : render_(render) {}

    SelvaneRenderPicture render_;
};

} // namespace selvane::cli
