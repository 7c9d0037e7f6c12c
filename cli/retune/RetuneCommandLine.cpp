#include "RetuneCommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <thread>

namespace selvane::cli {
namespace {

constexpr unsigned kMostJobs = 1024;
// Hz: tunings from A3 to A5; anything else is a typing error, not a tuning.
constexpr double kLowestTuning = 220.0;
constexpr double kHighestTuning = 880.0;

CLI::Validator tuningValidator()
{
    return CLI::Validator(
        [](std::string &text) -> std::string {
            double value = 0.0;
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value))
                return "not a frequency in Hz: " + text;
            if (value < kLowestTuning || value > kHighestTuning)
                return text + " Hz is not a tuning of A4 (220 to 880 Hz)";
            return {};
        },
        "HZ");
}

const char *const kDescription =
    "Retunes music to A = 432 Hz (or another tuning) from the tuning measured in each file, "
    "and measures the result. Folders are searched for audio files recursively.";

const char *const kFooter =
    "Output: <name>.432.<ext> beside each input (the target in the name), in the input's "
    "format.\nExit status: 0 when every file was retuned, 1 when some failed, 2 when the "
    "arguments are wrong.";

} // namespace

std::variant<RetuneOptions, int> parseRetuneCommandLine(int argc, const char *const *argv)
{
    RetuneOptions options;
    options.jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> paths;
    std::string outputFile, outputFolder;
    double from = 0.0;
    bool keepTempo = false, resample = false;

    CLI::App app(kDescription, "selvane-retune");
    app.footer(kFooter);
    app.set_version_flag("--version", "selvane-retune " SELVANE_VERSION);
    app.add_option("paths", paths, "Audio files and folders to retune")->required();
    app.add_option("--to", options.output.toHz, "Tuning of A4 to retune to, in Hz (default: 432)")
        ->check(tuningValidator());
    auto *fromOption =
        app.add_option("--from", from,
                       "The input's tuning of A4 in Hz, instead of the one measured in each file")
            ->check(tuningValidator());
    auto *keepFlag =
        app.add_flag("--keep-tempo", keepTempo, "Shift the pitch and keep the length (default)");
    app.add_flag("--resample", resample,
                 "Change speed and pitch together, as a record played slower")
        ->excludes(keepFlag);
    auto *outputOption =
        app.add_option("-o,--output", outputFile,
                       "The output file, for a single input; its extension chooses the format");
    auto *folderOption = app.add_option("--out-dir", outputFolder,
                   "Write the outputs under DIR, with the folders' trees mirrored and the names kept")
        ->excludes(outputOption)
        ->check(CLI::NonexistentPath | CLI::ExistingDirectory);
    app.add_option("-j,--jobs", options.jobs, "Files retuned at the same time (default: cores)")
        ->check(CLI::Range(1u, kMostJobs));
    app.add_flag("--dry-run", options.dryRun, "Measure and say what would be done; write nothing");
    app.add_flag("--json", options.json, "One JSON object per line");
    app.add_flag("--force", options.force, "Replace outputs that exist");
    app.add_flag("-q,--quiet", options.quiet, "No progress bar and no result lines; errors only");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return app.exit(error); // --help, --version
        std::cerr << "selvane-retune: " << error.what() << '\n'
                  << "Try 'selvane-retune --help' for more information.\n";
        return kExitWrongArguments;
    }

    options.paths.assign(paths.begin(), paths.end());
    if (fromOption->count() > 0)
        options.fromHz = from;
    if (resample)
        options.method = retune::RetuneMethod::Resample;
    if (outputOption->count() > 0)
        options.output.outputFile = outputFile;
    if (folderOption->count() > 0)
        options.output.outputFolder = outputFolder;
    return options;
}

} // namespace selvane::cli
