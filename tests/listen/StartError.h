#pragma once

#include "ListenSession.h"

#include <string>
#include <variant>

namespace selvane::listentest {

// Why the session did not start, empty when it did: for ASSERT_EQ(..., "")
// that shows the reason when it fails.
inline std::string startError(listen::ListenSession &session)
{
    const listen::ListenStartOutcome outcome = session.start();
    const auto *failure = std::get_if<listen::ListenFailure>(&outcome);
    return failure ? failure->detail : std::string();
}

} // namespace selvane::listentest
