#include "PicturePluginLoader.h"

#include "TrustedLibrary.h"

#include <dlfcn.h>

#include <system_error>
#include <vector>

namespace selvane::cli {
namespace {

namespace fs = std::filesystem;

// Where the plug-in may lie, relative to the program's folder: beside it in
// the build tree, in the program library folder once installed.
std::vector<fs::path> candidates()
{
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error || folder.empty())
        return {};
    return {folder / picture::kPluginFile,
            (folder / SELVANE_PICTURE_PLUGIN_FROM_BIN / picture::kPluginFile).lexically_normal()};
}

} // namespace

std::variant<std::unique_ptr<PicturePluginLoader>, std::string> PicturePluginLoader::open()
{
    std::string tried;
    for (const fs::path &path : candidates()) {
        std::error_code error;
        if (!fs::is_regular_file(path, error)) {
            tried += (tried.empty() ? "" : ", ") + path.string();
            continue;
        }
        // Kept open for the rest of the process: the Qt it loads stays too.
        std::string reason;
        void *library = openTrustedLibrary(path, reason);
        if (!library)
            return "cannot load the picture library " + path.string() + ": " + reason;
        auto render = reinterpret_cast<SelvaneRenderPicture>(dlsym(library, picture::kRenderSymbol));
        if (!render)
            return "the picture library " + path.string() + " lacks " + picture::kRenderSymbol;
        return std::unique_ptr<PicturePluginLoader>(new PicturePluginLoader(render));
    }
    return "the picture library is not installed (looked for " + tried + ")";
}

std::string PicturePluginLoader::render(const picture::PictureData &data,
                                        picture::PluginFormat format) const
{
    std::string bytes;
    const auto sink = [](void *user, const char *data, size_t size) {
        static_cast<std::string *>(user)->assign(data, size);
    };
    if (!render_(&data, static_cast<int>(format), sink, &bytes))
        bytes.clear();
    return bytes;
}

} // namespace selvane::cli
