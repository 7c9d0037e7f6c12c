/*
 * Shared command-line pieces built on CLI11: a validator for tunings of A4, the default job count,
 * and a parse wrapper that turns help, version and usage errors into exit statuses.
 */
#include "ArgumentParsing.h"

#include "ExitStatus.h"
#include "WorkerCount.h"

#include <cmath>
#include <iostream>

namespace selvane::cli {
namespace {

// Hz: tunings from A3 to A5; anything else is a typing error, not a tuning.
constexpr double kLowestTuning = 220.0;
constexpr double kHighestTuning = 880.0;

} // namespace

CLI::Validator tuningValidator()
{
    // CLI11 takes an empty returned string as valid: 432 passes, 1000 gives "1000 Hz is not a
    // tuning of A4 (220 to 880 Hz)", and "inf" fails the isfinite test.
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

unsigned defaultJobs()
{
    return workerCount();
}

std::optional<int> parseArguments(CLI::App &app, int argc, const char *const *argv,
                                  const char *help, const std::function<void()> &check)
{
    try {
        app.parse(argc, argv);
        check();
    } catch (const CLI::CallForHelp &) {
        std::cout << help;
        return kExitAllDone;
    } catch (const CLI::CallForVersion &) {
        std::cout << app.version() << '\n';
        return kExitAllDone;
    } catch (const CLI::ParseError &error) {
        std::cerr << app.get_name() << ": " << error.what() << '\n'
                  << "Try '" << app.get_name() << " --help' for more information.\n";
        return kExitWrongArguments;
    }
    return std::nullopt;
}

} // namespace selvane::cli
