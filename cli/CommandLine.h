#pragma once

#include "AnalysisOptions.h"
#include "ExitStatus.h"
#include "PicturePlugin.h"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace selvane::cli {

enum class OutputFormat { Text, Json, Csv };

struct ProgramOptions {
    std::vector<std::filesystem::path> paths; // files and folders, in command-line order
    // A file listing more paths, one per line (or NUL-separated); "-" is
    // standard input. They follow those of the command line.
    std::optional<std::string> filesFrom;
    bool nulSeparated = false;
    // No progress bar and no per-file warnings; errors still show.
    bool quiet = false;
    analysis::AnalysisOptions analysis;
    OutputFormat format = OutputFormat::Text;
    unsigned jobs = 1; // worker threads, >= 1
    // A picture of each file's tuning in this folder (made when missing).
    std::optional<std::filesystem::path> plotFolder;
    picture::PluginFormat plotFormat = picture::PluginFormat::Svg;
    bool timeline = false; // the stretches' estimates in the JSON output
    std::optional<std::filesystem::path> timelineCsv; // and as CSV into this file
};

// The options of a run, or the status to exit with at once: 0 after
// --help or --version, kExitWrongArguments after a usage error. Help goes to
// standard output, usage errors to standard error, each starting with
// "selvane-analyze: ".
std::variant<ProgramOptions, int> parseCommandLine(int argc, const char *const *argv);

} // namespace selvane::cli
