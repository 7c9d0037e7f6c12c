#pragma once

#include "ListenFailure.h"
#include "ServerConnection.h"

#include <string>
#include <variant>

namespace selvane::listen {

// What an earlier run that ended without cleaning up (killed, crashed)
// left on the server, put back from what it noted on its virtual output:
// the default output it had taken goes back to the one before, the streams
// it had moved and that still play on it go back to their outputs, and the
// output itself goes. Comes before anything else a start does, so that the
// default it reads is the real one.
//
// A sentence saying what was put back (empty when nothing was left), or why
// listening cannot start (an output of that name that Selvane did not make,
// a Selvane that still listens). Program thread.
[[nodiscard]] std::variant<std::string, ListenFailure> putBackLeftBehind(ServerConnection &connection);

} // namespace selvane::listen
