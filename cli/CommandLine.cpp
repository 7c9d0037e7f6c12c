/*
 * Turns the arguments of selvane-analyze into ProgramOptions with CLI11. Values are parsed into
 * locals first and copied into the options afterwards, so that optional settings are set only when
 * their option was given. CLI11 enforces how the options relate: --csv excludes --json, --null
 * needs --files-from, --plot-format needs --plot, and --timeline needs --json. The rule that some
 * input must be named runs as the check after parsing. The result is either the options or an exit
 * status to end with.
 */
#include "CommandLine.h"

#include "ArgumentParsing.h"

#include <cmath>
#include <limits>
#include <string>

namespace selvane::cli {
namespace {

// CLI11's ranges let NaN and infinity through; lengths of time must be real
// numbers. `accept` decides on the value read.
CLI::Validator secondsValidator(bool (*accept)(double), const char *requirement)
{
    return CLI::Validator(
        [accept, requirement](std::string &text) -> std::string {
            double value = 0.0;
            // Text that does not parse, NaN and infinity all get the same message; only a real
            // number reaches `accept`, and its refusal appends `requirement` to the text, as in
            // "-3 is negative".
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value))
                return "not a number of seconds: " + text;
            return accept(value) ? std::string() : text + " " + requirement;
        },
        "SECONDS");
}

bool isOffset(double value)
{
    // Zero is a valid offset: nothing is skipped.
    return value >= 0.0;
}

// A capture length is a float, as in the window's length field: it must
// stay positive and finite there too.
bool isCaptureLength(double value)
{
    // The first test keeps the cast to float from overflowing. The second refuses zero, negative
    // values and values that round to zero as a float: 1e-50 is positive as a double but becomes
    // 0.0f after the cast.
    return value <= std::numeric_limits<float>::max() && static_cast<float>(value) > 0.0f;
}

// The help, laid out for people; the README's usage block is the same text.
const char *const kHelp =
    "Usage: selvane-analyze [OPTIONS] PATH...\n"
    "       selvane-analyze [OPTIONS] --files-from FILE [PATH...]\n"
    "\n"
    "Tells whether music in audio files is tuned to A = 432 Hz rather than 440 Hz,\n"
    "with the analysis of Selvane's live measurement.\n"
    "\n"
    "  PATH               audio files and folders; folders are searched recursively;\n"
    "                     - reads standard input (once)\n"
    "  --seconds S        analyse only the first S seconds, as a live measurement of\n"
    "                     that length would (default: the whole file)\n"
    "  --offset S         skip the first S seconds of each file (an intro)\n"
    "  -j, --jobs N       files analysed at the same time (default: one per core)\n"
    "  --json             one JSON object per line\n"
    "  --csv              comma-separated values with a header row\n"
    "  --files-from FILE  also analyse the paths listed in FILE, one per line\n"
    "                     (- reads standard input)\n"
    "  -0, --null         the list's paths end in NUL characters (find -print0)\n"
    "  -q, --quiet        no progress bar and no warnings; errors still show\n"
    "  --plot DIR         a picture of each file's tuning in DIR: <name>.tuning.svg\n"
    "  --plot-format F    the pictures as svg (the default) or png\n"
    "  --timeline         with --json: the tuning of each 10 s stretch, 5 s apart\n"
    "  --timeline-csv FILE\n"
    "                     the tuning of each stretch as CSV, into FILE\n"
    "  -h, --help         this help\n"
    "  --version          the program's version\n"
    "\n"
    "Exit status: 0 when every file was analysed, 1 when some failed, 2 when the\n"
    "arguments are wrong.\n";

constexpr const char *kProgram = "selvane-analyze";

} // namespace

std::variant<ProgramOptions, int> parseCommandLine(int argc, const char *const *argv)
{
    ProgramOptions options;
    // Set before parsing, so CLI11 overwrites it only when -j is given; the range check then keeps
    // it within 1 to kMostJobs.
    options.jobs = defaultJobs();
    std::vector<std::string> paths;
    double offset = 0.0;
    double seconds = 0.0;
    bool json = false, csv = false;
    std::string plotFolder, plotFormat = "svg", timelineCsv;

    CLI::App app("", kProgram);
    // SELVANE_VERSION is joined to the name as a string literal, so --version prints
    // "selvane-analyze <version>".
    app.set_version_flag("--version", std::string(kProgram) + " " SELVANE_VERSION);
    app.add_option("paths", paths, "Audio files and folders to analyse");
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
    auto *filesFrom = app.add_option("--files-from", options.filesFrom, "More paths, from FILE");
    app.add_flag("-0,--null", options.nulSeparated, "The list's paths end in NUL")->needs(filesFrom);
    app.add_flag("-q,--quiet", options.quiet, "No progress bar and no warnings");
    auto *plot = app.add_option("--plot", plotFolder, "A picture of each file's tuning in DIR");
    app.add_option("--plot-format", plotFormat, "svg or png")
        ->check(CLI::IsMember({"svg", "png"}))
        ->needs(plot);
    app.add_flag("--timeline", options.timeline, "The tuning of each stretch in the JSON")
        ->needs(jsonFlag);
    auto *timelineCsvOption =
        app.add_option("--timeline-csv", timelineCsv, "The tuning of each stretch as CSV, into FILE");

    // A ValidationError thrown here is a CLI11 ParseError, so it prints like any usage error and
    // exits with the wrong-arguments status.
    if (auto status = parseArguments(app, argc, argv, kHelp, [&] {
            if (paths.empty() && !options.filesFrom)
                throw CLI::ValidationError("no files or folders given");
        }))
        return *status;

    options.paths.assign(paths.begin(), paths.end());
    options.analysis.offsetSeconds = offset;
    // captureSeconds stays unset without --seconds, which means the whole file; the 0.0 default of
    // `seconds` never reaches the options.
    if (secondsOption->count() > 0)
        options.analysis.captureSeconds = static_cast<float>(seconds);
    // --csv and --json exclude each other, so at most one is true; with neither, the output is
    // text.
    options.format = json ? OutputFormat::Json : csv ? OutputFormat::Csv : OutputFormat::Text;
    if (plot->count() > 0)
        options.plotFolder = plotFolder;
    // IsMember has already limited the text to svg or png, and because --plot-format needs --plot,
    // this stays svg whenever --plot is absent.
    options.plotFormat = plotFormat == "png" ? picture::PluginFormat::Png : picture::PluginFormat::Svg;
    if (timelineCsvOption->count() > 0)
        options.timelineCsv = timelineCsv;
    return options;
}

} // namespace selvane::cli
