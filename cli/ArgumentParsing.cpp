#include "ArgumentParsing.h"

#include "ExitStatus.h"
#include "WorkerCount.h"

#include "TuningEstimate.h"

#include <cmath>
#include <iostream>

namespace selvane::cli {

CLI::Validator tuningValidator()
{
    return CLI::Validator(
        [](std::string &text) -> std::string {
            double value = 0.0;
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value))
                return "not a frequency in Hz: " + text;
            if (value < kLowestGivenA4 || value > kHighestGivenA4)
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
