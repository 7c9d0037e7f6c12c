/*
 * Scans the command line for the help and version options before the application starts and writes
 * the usage or version text to the given stream. The first matching option decides the answer, and
 * "--" ends the scan, so later arguments are never taken as these options.
 */
#include "InformationOptions.h"

#include "BuildSettings.h"

#include <string_view>

namespace selvane {
namespace {

void writeUsage(std::ostream &out)
{
    out << "Usage: selvane [--help | --version]\n"
           "\n"
           "Listens to music at a recording input and tells whether it is tuned to\n"
           "A = 432 Hz rather than 440 Hz. Choose the recording device in the window\n"
           "and press Start; after the measurement (20 seconds by default) the badge\n"
           "shows \"432\" or \"No432\".\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "Qt's own options (such as -platform) are accepted as well.\n"
           "For audio files and folders, see selvane-analyze(1).\n";
}

} // namespace

std::optional<int> answerInformationOptions(int argc, const char *const *argv, std::ostream &out)
{
    // argv[0], the program's name, is skipped; "selvane --version --help" prints only the version,
    // since it comes first.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "-h" || argument == "--help") {
            writeUsage(out);
            return 0;
        }
        if (argument == "--version") {
            out << "selvane " << build::kVersion << '\n';
            return 0;
        }
    }
    // No option was answered, so the caller goes on with the command line unchanged.
    return std::nullopt;
}

} // namespace selvane
