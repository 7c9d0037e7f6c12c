#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace selvane::cli {
namespace {

constexpr unsigned kMostJobs = 1024;

unsigned defaultJobs()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

// CLI11's ranges let NaN and infinity through; lengths of time must be real
// numbers. `accept` decides on the value read.
CLI::Validator secondsValidator(bool (*accept)(double), const char *requirement)
{
    return CLI::Validator(
        [accept, requirement](std::string &text) -> std::string {
            double value = 0.0;
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value))
                return "not a number of seconds: " + text;
            return accept(value) ? std::string() : text + " " + requirement;
        },
        "SECONDS");
}

bool isOffset(double value)
{
    return value >= 0.0;
}

// A capture length is a float, as in the window's length field: it must
// stay positive and finite there too.
bool isCaptureLength(double value)
{
    return value <= std::numeric_limits<float>::max() && static_cast<float>(value) > 0.0f;
}

const char *const kDescription =
    "Tells whether music in audio files is tuned to A = 432 Hz rather than 440 Hz, "
    "with the analysis of Selvane's live measurement. Folders are searched for audio "
    "files recursively.";

const char *const kFooter =
    "Exit status: 0 when every file was analysed, 1 when some failed, 2 when the "
    "arguments are wrong.";

} // namespace

std::variant<ProgramOptions, int> parseCommandLine(int argc, const char *const *argv)
{
    ProgramOptions options;
    options.jobs = defaultJobs();
    std::vector<std::string> paths;
    double offset = 0.0;
    double seconds = 0.0;
    bool json = false, csv = false;

    CLI::App app(kDescription, "selvane-analyze");
    app.footer(kFooter);
    app.set_version_flag("--version", "selvane-analyze " SELVANE_VERSION);
    app.add_option("paths", paths, "Audio files and folders to analyse")->required();
    auto *secondsOption =
        app.add_option("--seconds", seconds,
                       "Analyse only the first SECONDS, as a live measurement of that length "
                       "would (default: the whole file)")
            ->check(secondsValidator(isCaptureLength, "is not a positive length"));
    app.add_option("--offset", offset, "Skip the first SECONDS of each file (an intro)")
        ->check(secondsValidator(isOffset, "is negative"));
    app.add_option("-j,--jobs", options.jobs, "Files analysed at the same time (default: cores)")
        ->check(CLI::Range(1u, kMostJobs));
    auto *jsonFlag = app.add_flag("--json", json, "One JSON object per line");
    app.add_flag("--csv", csv, "Comma-separated values with a header row")->excludes(jsonFlag);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : kExitWrongArguments;
    }

    options.paths.assign(paths.begin(), paths.end());
    options.analysis.offsetSeconds = offset;
    if (secondsOption->count() > 0)
        options.analysis.captureSeconds = static_cast<float>(seconds);
    options.format = json ? OutputFormat::Json : csv ? OutputFormat::Csv : OutputFormat::Text;
    return options;
}

} // namespace selvane::cli
