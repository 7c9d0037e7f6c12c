#include "ArgumentParsing.h"

#include "ExitStatus.h"

#include <algorithm>
#include <iostream>
#include <thread>

namespace selvane::cli {

unsigned defaultJobs()
{
    return std::max(1u, std::thread::hardware_concurrency());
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
