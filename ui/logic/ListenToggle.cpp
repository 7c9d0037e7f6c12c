/*
 * Drives one listening session from a menu item. A start runs ListenSession::start on an async
 * thread, and the poll timer collects its outcome, reads the session's events and renews the
 * indicator. A stop runs on another async thread that takes ownership of the session. At most one
 * start future and one stop future exist at a time, and stop() and the destructor block until both
 * are done.
 */
#include "ListenToggle.h"

#include <chrono>

namespace selvane {
namespace {

constexpr const char *kOffNote = "Listening at 432 Hz ended";
constexpr const char *kPutBackNote = "Put back what an earlier listening left";

template <typename Result> bool ready(const std::future<Result> &future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

ListenToggle::~ListenToggle() { stop(); }

void ListenToggle::toggle()
{
    // The menu item may already have flipped its own check mark; this sets it back to the actual
    // state.
    if (busy()) { // a start or stop is under way: the item keeps its state
        controls_.setListenChecked(listening() || starting_.valid());
        return;
    }
    if (listening()) {
        stopInBackground();
        controls_.setListenChecked(false);
        controls_.showListenIndicator({});
        controls_.showListenNote(kOffNote);
        return;
    }
    listen::ListenOptions options;
    options.clientName = "Selvane";
    // Cleared for each start, since stop() leaves it set.
    options.giveUp = &giveUp_;
    giveUp_ = false;
    session_ = std::make_unique<listen::ListenSession>(options);
    starting_ =
        std::async(std::launch::async, [session = session_.get()] { return session->start(); });
    controls_.setListenChecked(true);
    controls_.setListenPollEnabled(true);
}

void ListenToggle::poll()
{
    // A finished stop is collected first; the timer is switched off only when no new session has
    // taken its place.
    if (stopping_.valid() && ready(stopping_)) {
        stopping_.get();
        if (!session_)
            controls_.setListenPollEnabled(false);
    }
    // While the start is under way, the session is not polled.
    if (starting_.valid()) {
        if (ready(starting_))
            finishStart();
        return;
    }
    if (!session_)
        return;
    const listen::ListenSession::Event event = session_->poll();
    if (event.ended) {
        stopInBackground();
        controls_.setListenChecked(false);
        controls_.showListenIndicator({});
        controls_.listenFailed("Listening at 432 Hz ended: " + event.message);
        return;
    }
    if (!event.message.empty())
        controls_.showListenNote(event.message);
    // However often the timer ticks, the indicator is renewed at most once per kIndicatorInterval.
    if (const Clock::time_point now = Clock::now(); now - indicatorShown_ >= kIndicatorInterval)
        showIndicator(now);
}

void ListenToggle::showIndicator(Clock::time_point now)
{
    const listen::ListenStatus status = session_->status();
    controls_.showListenIndicator(
        listenIndicator(status, session_->targetA4(), dropouts_.lately(status.underruns, now)));
    indicatorShown_ = now;
}

void ListenToggle::finishStart()
{
    const listen::ListenStartOutcome outcome = starting_.get();
    if (const auto *started = std::get_if<listen::ListenStart>(&outcome)) {
        // A fresh watch counts from 0, so this session's dropouts are measured from none.
        dropouts_ = {};
        showIndicator(Clock::now());
        if (!started->putBack.empty()) { // the whole sentence is too long for the hint's place
            controls_.warnOfListening(started->putBack);
            controls_.showListenNote(kPutBackNote);
        }
        return;
    }
    session_.reset(); // nothing was left behind
    controls_.setListenPollEnabled(false);
    controls_.setListenChecked(false);
    controls_.listenFailed("Cannot listen at 432 Hz: " + std::get<listen::ListenFailure>(outcome).detail);
}

// The session's parts are put back on a thread of their own; the poll timer
// runs until that is done.
void ListenToggle::stopInBackground()
{
    // Waits for any earlier stop, so only one stopping future is ever held.
    if (stopping_.valid())
        stopping_.wait();
    // Moving session_ into a shared_ptr hands it to the thread, which destroys it after stop();
    // session_ is null from here on, so listening() turns false at once.
    stopping_ = std::async(std::launch::async, [session = std::shared_ptr<listen::ListenSession>(
                                                    std::move(session_))] { session->stop(); });
}

void ListenToggle::stop()
{
    // Tells a start in progress to stop waiting for the server, then waits for both threads before
    // stopping any remaining session on this thread.
    giveUp_ = true;
    if (starting_.valid())
        starting_.wait();
    if (stopping_.valid())
        stopping_.wait();
    if (session_)
        session_->stop();
    session_.reset();
    starting_ = {};
    stopping_ = {};
}

} // namespace selvane
