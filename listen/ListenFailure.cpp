/*
 * Maps each failure reason to the short keyword a front can print or match, one case per
 * enumerator.
 */
#include "ListenFailure.h"

namespace selvane::listen {

std::string_view reasonKeyword(ListenFailureReason reason)
{
    switch (reason) {
    case ListenFailureReason::NoServer: return "no server";
    case ListenFailureReason::ServerFailed: return "server failed";
    case ListenFailureReason::NoOutput: return "no output";
    case ListenFailureReason::OwnOutput: return "own output";
    case ListenFailureReason::OutputTaken: return "output taken";
    case ListenFailureReason::AlreadyListening: return "already listening";
    case ListenFailureReason::StreamFailed: return "stream failed";
    case ListenFailureReason::Stopped: return "stopped";
    }
    // Reached only by a value outside the enumeration, which matches no case.
    return "unknown";
}

} // namespace selvane::listen
