#pragma once

#include "ListenSession.h"

#include <variant>

namespace selvane::cli {

struct ListenCommand {
    listen::ListenOptions session;
    bool quiet = false;
};

// The options, or the exit status when the program should end now (help,
// version, wrong arguments: the message is printed).
std::variant<ListenCommand, int> parseListenCommandLine(int argc, const char *const *argv);

} // namespace selvane::cli
