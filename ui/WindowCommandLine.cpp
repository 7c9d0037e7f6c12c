/*
 * Parses the window program's command line into the paths to check or an exit status. Each
 * argument is a path, or a help or version request that ends parsing with status 0. It may also be
 * a Qt option, skipped along with its value where it takes one, or an unknown option, which ends
 * parsing with a usage error and status 2. Paths are made absolute as they are read.
 */
#include "WindowCommandLine.h"

#include "BuildSettings.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <system_error>

namespace selvane {
namespace {

constexpr int kExitWrongArguments = 2; // as selvane-analyze and selvane-retune

// The options QApplication takes out of the command line itself, with one
// dash or two; those of the first list take a value, as the next argument
// or after "=".
constexpr std::array<std::string_view, 16> kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "display", "geometry", "icon", "title",
    "name", "visual", "style", "stylesheet"};
constexpr std::array<std::string_view, 6> kQtFlags = {
    "reverse", "nograb", "dograb", "widgetcount", "testability", "qmljsdebugger"};

template <size_t N>
bool listed(const std::array<std::string_view, N> &names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

void writeUsage(std::ostream &out)
{
    out << "Usage: selvane [OPTION]... [FILE]...\n"
           "\n"
           "Listens to music at a recording input and tells whether it is tuned to\n"
           "A = 432 Hz rather than 440 Hz. Choose the recording device in the window\n"
           "and press Start; after the measurement (20 seconds by default) the badge\n"
           "shows \"432\" or \"No432\".\n"
           "\n"
           "Audio files and folders named on the command line are checked as soon as\n"
           "the window opens, as files dropped onto it are; File > Open checks more,\n"
           "File > Retune to 432 Hz retunes them, Help > History shows earlier results.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "Qt's own options (such as -platform) are accepted as well.\n"
           "For audio files in a terminal, see selvane-analyze(1).\n";
}

int usageError(std::ostream &err, const std::string &what)
{
    err << "selvane: " << what << "\nTry 'selvane --help' for more information.\n";
    return kExitWrongArguments;
}

// When the path cannot be made absolute it is kept as given rather than failing the parse.
std::filesystem::path absolutePath(const std::filesystem::path &path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

} // namespace

std::variant<WindowArguments, int> parseWindowArguments(int argc, const char *const *argv,
                                                        std::ostream &out, std::ostream &err)
{
    WindowArguments arguments;
    bool pathsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A lone "-", an empty argument, anything not starting with a dash and everything after
        // "--" count as paths.
        if (pathsOnly || argument.size() < 2 || argument.front() != '-') {
            arguments.paths.push_back(absolutePath(argv[i]));
            continue;
        }
        if (argument == "--") {
            pathsOnly = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            writeUsage(out);
            return 0;
        }
        if (argument == "--version") {
            out << "selvane " << build::kVersion << '\n';
            return 0;
        }
        // Strips one or two leading dashes and any "=value": "--platform=offscreen" gives
        // "platform" with its value attached, "-style" gives "style" with none.
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        const bool hasValue = name.find('=') != std::string_view::npos;
        name = name.substr(0, name.find('='));
        // The name is compared without its "=", so "-reverse=1" still counts as the flag.
        if (listed(kQtFlags, name))
            continue;
        if (!listed(kQtOptionsWithValue, name))
            return usageError(err, "unknown option '" + std::string(argument) + "'");
        // Without "=", the value is the next argument, skipped by ++i; "-platform" as the last
        // argument has none and is an error.
        if (!hasValue && ++i >= argc)
            return usageError(err, "option '" + std::string(argument) + "' needs a value");
    }
    return arguments;
}

} // namespace selvane
