#include "StopSignals.h"

#include <csignal>

namespace selvane::cli {

std::atomic<bool> stopRequested{false};

namespace {

void requestStop(int)
{
    stopRequested = true;
}

} // namespace

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = requestStop;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

} // namespace selvane::cli
