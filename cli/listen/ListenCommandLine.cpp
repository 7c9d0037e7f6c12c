/*
 * Parses selvane-listen's options with CLI11 into a ListenCommand: the session options plus the
 * quiet flag. Help, version and argument errors are handled by parseArguments, which returns the
 * exit status instead of a command. --from is parsed into a separate value and copied into the
 * session options only when it was given.
 */
#include "ListenCommandLine.h"

#include "ArgumentParsing.h"

#include <string>

namespace selvane::cli {
namespace {

// The help, laid out for people; the README's usage block is the same text.
const char *const kHelp =
    "Usage: selvane-listen [OPTIONS]\n"
    "\n"
    "Retunes what the computer plays to A = 432 Hz (or another tuning), live,\n"
    "from the tuning measured in it. It adds the output \"Selvane: A = 432 Hz\"\n"
    "to the sound server: what players send there is heard, retuned, on the\n"
    "real output. Ctrl+C ends it and removes that output again.\n"
    "\n"
    "  --output SINK   the real output to play into (default: the default output\n"
    "                  when the program starts; `pactl list short sinks` lists them)\n"
    "  --move          make \"Selvane: A = 432 Hz\" the default output and move the\n"
    "                  streams that play onto it; they go back at the end\n"
    "  --to HZ         the tuning to retune to (default: 432)\n"
    "  --from HZ       the tuning of what plays, instead of the measured one\n"
    "                  (--from 440 shifts everything by the same -31.8 cents)\n"
    "  -q, --quiet     no status line; errors only\n"
    "  -h, --help      this help\n"
    "  --version       the program's version\n"
    "\n"
    "The tuning is measured over the last 20 seconds and followed, gliding, once\n"
    "the measurement is sure; until then 440 Hz is assumed.\n"
    "Exit status: 0 when ended by Ctrl+C or a signal, 1 when it cannot start or\n"
    "the sound server or output goes away, 2 when the arguments are wrong.\n";

// Used both as the parser's name and in the version text.
constexpr const char *kProgram = "selvane-listen";

} // namespace

std::variant<ListenCommand, int> parseListenCommandLine(int argc, const char *const *argv)
{
    ListenCommand command;
    // A value of its own, so that fixedSourceA4 stays unset unless --from appears; the 0.0 is
    // never used.
    double from = 0.0;

    CLI::App app("", kProgram);
    // SELVANE_VERSION is joined to " " at compile time, so it must be a string literal.
    app.set_version_flag("--version", std::string(kProgram) + " " SELVANE_VERSION);
    app.add_option("--output", command.session.output, "The real output (sink) to play into");
    app.add_flag("--move", command.session.moveStreams,
                 "Make the virtual output the default and move the streams that play onto it");
    // --to and --from both pass the same tuning validator.
    app.add_option("--to", command.session.targetA4, "Tuning of A4 to retune to, in Hz")
        ->check(tuningValidator());
    auto *fromOption =
        app.add_option("--from", from, "The tuning of what plays, instead of the measured one")
            ->check(tuningValidator());
    app.add_flag("-q,--quiet", command.quiet, "No status line; errors only");

    // A status means the program ends now. The empty callback adds nothing to the parsing.
    if (auto status = parseArguments(app, argc, argv, kHelp, [] {}))
        return *status;
    // count() tells a given --from from one left out.
    if (fromOption->count() > 0)
        command.session.fixedSourceA4 = from;
    return command;
}

} // namespace selvane::cli
