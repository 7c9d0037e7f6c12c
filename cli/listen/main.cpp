// selvane-listen: retunes what the computer plays to A = 432 Hz, live.

#include "ExitStatus.h"
#include "ListenCommandLine.h"
#include "StatusLine.h"
#include "StopSignals.h"

#include "ListenSession.h"
#include "VirtualOutput.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>
#include <unistd.h> // STDERR_FILENO

using namespace selvane;

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr int kPollsPerStatus = 5; // the status line is redrawn twice a second

} // namespace

int main(int argc, char **argv)
{
    auto parsed = cli::parseListenCommandLine(argc, argv);
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    const cli::ListenCommand &command = std::get<cli::ListenCommand>(parsed);

    // A stop removes the virtual output and puts moved streams back; it is
    // short, so further signals let it finish. Output into a closed pipe
    // (a terminal that went, a pager that ended) must not end it either.
    cli::catchStopSignalsUntilStopped();
    std::signal(SIGPIPE, SIG_IGN);
    listen::ListenOptions options = command.session;
    options.giveUp = &cli::stopRequested; // a stop during the start is not kept waiting
    listen::ListenSession session(options);
    const listen::ListenStartOutcome started = session.start();
    if (const auto *failure = std::get_if<listen::ListenFailure>(&started)) {
        if (failure->reason == listen::ListenFailureReason::Stopped) // nothing was left behind
            return cli::kExitAllDone;
        std::cerr << "selvane-listen: " << failure->detail << '\n';
        return cli::kExitSomeFailed;
    }
    cli::StatusLine line(std::cerr, STDERR_FILENO, !command.quiet);
    if (const std::string &putBack = std::get<listen::ListenStart>(started).putBack;
        !putBack.empty() && !command.quiet)
        line.print("selvane-listen: " + putBack);
    if (!command.quiet)
        line.print(std::string("selvane-listen: playing \"") + listen::kVirtualSinkDescription +
                   "\" into " + session.status().output +
                   (command.session.moveStreams ? "; streams moved onto it"
                                                : "; choose it as your player's output"));
    bool realTimeTold = false;
    for (int polls = 0; !cli::stopRequested; ++polls) {
        const listen::ListenSession::Event event = session.poll();
        if (event.ended) {
            line.clear();
            line.print("selvane-listen: " + event.message);
            return cli::kExitSomeFailed;
        }
        if (!event.message.empty() && !command.quiet)
            line.print("selvane-listen: " + event.message);
        if (polls % kPollsPerStatus == 0) {
            const listen::ListenStatus status = session.status();
            if (const std::string realTime = cli::realTimeText(status);
                !realTimeTold && !realTime.empty() && !command.quiet) {
                line.print("selvane-listen: " + realTime);
                realTimeTold = true;
            }
            line.update(cli::statusText(status, command.session.targetA4));
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    session.stop();
    return cli::kExitAllDone;
}
