/*
 * Parses selvane-retune's arguments with CLI11 into RetuneOptions, or yields the status to exit
 * with. The options are bound to locals or to fields of RetuneOptions. The lambda given to
 * parseArguments checks rules that span several options: paths are present, standard input is
 * named at most once and only with -o, output names are not addresses, and --out-dir is not an
 * existing file. Only after parseArguments returns no status are the locals copied in, and the
 * optional fields are set only when their option was given.
 */
#include "RetuneCommandLine.h"

#include "ArgumentParsing.h"

#include "ByteSource.h"

#include <algorithm>
#include <regex>
#include <string>

namespace selvane::cli {
namespace {

// The help, laid out for people; the README's usage block is the same text.
const char *const kHelp =
    "Usage: selvane-retune [OPTIONS] PATH...\n"
    "\n"
    "Retunes music to A = 432 Hz (or another tuning) from the tuning measured in\n"
    "each file, and measures the result.\n"
    "\n"
    "  PATH             audio files and folders; folders are searched recursively;\n"
    "                   - reads standard input (once, with -o)\n"
    "  --to HZ          the tuning to retune to (default: 432)\n"
    "  --from HZ        the input's tuning, instead of the one measured in each file\n"
    "  --keep-tempo     shift the pitch and keep the length (default)\n"
    "  --resample       change speed and pitch together, as a record played slower\n"
    "  -o, --output OUT the output file, for a single input; its extension chooses\n"
    "                   the format\n"
    "  --out-dir DIR    write the outputs under DIR, trees mirrored, names kept\n"
    "  -j, --jobs N     files retuned at the same time (default: one per core)\n"
    "  --dry-run        measure and say what would be done; write nothing\n"
    "  --json           one JSON object per line\n"
    "  --force          replace outputs that exist; write files already at target\n"
    "  -q, --quiet      no progress bar and no result lines; errors only\n"
    "  -h, --help       this help\n"
    "  --version        the program's version\n"
    "\n"
    "Output: <name>.432.<ext> beside each input (the target in the name), in the\n"
    "input's format.\n"
    "Exit status: 0 when every file was retuned or needed none, 1 when some\n"
    "failed, 2 when the arguments are wrong, 130 when stopped (Ctrl-C, SIGTERM,\n"
    "SIGHUP): the files in work are not written and leave nothing behind; a\n"
    "second Ctrl-C ends at once.\n";

constexpr const char *kProgram = "selvane-retune";

// "file:///music/a.flac", "http://host/a.mp3", "ftp:a.flac": an address, which
// would be written as a local tree "file:/music/..." and reported written.
// "./file:a.flac" or an absolute path names such a file on purpose.
bool looksLikeAddress(const std::string &name)
{
    static const std::regex address(R"(^([a-z][a-z0-9+.-]*://|(file|https?|ftp):))",
                                    std::regex::icase);
    return std::regex_search(name, address);
}

void checkOutputName(const char *option, const std::string &name)
{
    // A ValidationError thrown inside the parse ends the run with a usage error.
    if (looksLikeAddress(name))
        throw CLI::ValidationError(std::string(option) + " " + name +
                                   " is an address, not a file name; selvane-retune writes "
                                   "local files only (write ./" +
                                   name + " for a file of that name)");
}

} // namespace

std::variant<RetuneOptions, int> parseRetuneCommandLine(int argc, const char *const *argv)
{
    RetuneOptions options;
    // The default is set before the option is bound; CLI11 leaves the field untouched when -j is
    // absent.
    options.jobs = defaultJobs();
    std::vector<std::string> paths;
    std::string outputFile, outputFolder;
    // The value 0.0 never reaches the options, because fromHz is set only when --from was given.
    double from = 0.0;
    // keepTempo is bound only so that --resample can exclude --keep-tempo; the method stays
    // KeepTempo unless --resample is given.
    bool keepTempo = false, resample = false;

    CLI::App app("", kProgram);
    app.set_version_flag("--version", std::string(kProgram) + " " SELVANE_VERSION);
    app.add_option("paths", paths, "Audio files and folders to retune");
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
    // Giving both --out-dir and -o is a usage error.
    auto *folderOption = app.add_option("--out-dir", outputFolder,
                   "Write the outputs under DIR, with the folders' trees mirrored and the names kept")
        ->excludes(outputOption);
    // The accepted range is 1 to kMostJobs inclusive, so -j 0 is rejected.
    app.add_option("-j,--jobs", options.jobs, "Files retuned at the same time (default: cores)")
        ->check(CLI::Range(1u, kMostJobs));
    app.add_flag("--dry-run", options.dryRun, "Measure and say what would be done; write nothing");
    app.add_flag("--json", options.json, "One JSON object per line");
    app.add_flag("--force", options.force,
                 "Replace outputs that exist; write files already at the target");
    app.add_flag("-q,--quiet", options.quiet, "No progress bar and no result lines; errors only");

    if (auto status = parseArguments(app, argc, argv, kHelp, [&] {
            if (paths.empty())
                throw CLI::ValidationError("no files or folders given");
            // Standard input holds one stream, and has no name to derive
            // an output's from.
            const auto standardInputs =
                std::count_if(paths.begin(), paths.end(), analysis::isStandardInput);
            // For example, "- a.flac -" counts two and is rejected.
            if (standardInputs > 1)
                throw CLI::ValidationError("standard input is named more than once; it holds "
                                           "one stream");
            // Standard input has no file name from which to derive an output name, so -o must
            // supply one.
            if (standardInputs > 0 && outputOption->count() == 0)
                throw CLI::ValidationError("standard input needs -o to name its output");
            if (outputOption->count() > 0)
                checkOutputName("-o", outputFile);
            if (folderOption->count() > 0) {
                checkOutputName("--out-dir", outputFolder);
                // The error_code overloads keep a path that cannot be examined from throwing; such
                // a path is not rejected here.
                std::error_code error;
                // A folder that does not exist yet passes this check.
                if (std::filesystem::exists(outputFolder, error) &&
                    !std::filesystem::is_directory(outputFolder, error))
                    throw CLI::ValidationError("--out-dir " + outputFolder +
                                               " is a file, not a folder");
            }
        }))
        return *status;

    // The strings become filesystem paths, keeping command-line order.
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
