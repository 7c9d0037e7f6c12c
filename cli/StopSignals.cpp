#include "StopSignals.h"

#include <csignal>

namespace selvane::cli {

std::atomic<bool> stopRequested{false};

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void (*secondSignalCleanup)() = nullptr;
std::atomic<bool> ending{false};

void onStopSignal(int signal)
{
    if (!stopRequested.exchange(true) || ending.exchange(true))
        return;
    if (secondSignalCleanup)
        secondSignalCleanup();
    // Ends by the signal itself, as if it had not been caught: the shell
    // and scripts see what ended it. It is blocked in here, so it arrives
    // as soon as the handler returns.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void onEveryStopSignal(int) { stopRequested = true; }

void catchWith(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals) // one handler at a time on a thread
        sigaddset(&action.sa_mask, signal);
    for (int signal : kStopSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

void catchStopSignals(void (*onSecondSignal)())
{
    secondSignalCleanup = onSecondSignal;
    catchWith(onStopSignal);
}

void catchStopSignalsUntilStopped() { catchWith(onEveryStopSignal); }

} // namespace selvane::cli
