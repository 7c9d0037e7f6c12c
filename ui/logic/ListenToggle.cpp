#include "ListenToggle.h"

#include <chrono>

namespace selvane {
namespace {

constexpr const char *kOnNote = "Listening at 432 Hz";
constexpr const char *kOffNote = "Listening at 432 Hz ended";

bool ready(const std::future<std::string> &future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

ListenToggle::~ListenToggle() { stop(); }

void ListenToggle::toggle()
{
    if (busy()) { // a start or stop is under way: the item keeps its state
        controls_.setListenChecked(listening() || starting_.valid());
        return;
    }
    if (listening()) {
        stopInBackground();
        controls_.setListenChecked(false);
        controls_.showListenNote(kOffNote);
        return;
    }
    listen::ListenOptions options;
    options.clientName = "Selvane";
    session_ = std::make_unique<listen::ListenSession>(options);
    starting_ =
        std::async(std::launch::async, [session = session_.get()] { return session->start(); });
    controls_.setListenChecked(true);
    controls_.setListenPollEnabled(true);
}

void ListenToggle::poll()
{
    if (stopping_.valid() &&
        stopping_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        stopping_.get();
        if (!session_)
            controls_.setListenPollEnabled(false);
    }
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
        controls_.listenFailed("Listening at 432 Hz ended: " + event.message);
    } else if (!event.message.empty()) {
        controls_.showListenNote(event.message);
    }
}

void ListenToggle::finishStart()
{
    const std::string error = starting_.get();
    if (error.empty()) {
        controls_.showListenNote(kOnNote);
        return;
    }
    session_.reset(); // nothing was left behind
    controls_.setListenPollEnabled(false);
    controls_.setListenChecked(false);
    controls_.listenFailed("Cannot listen at 432 Hz: " + error);
}

// The session's parts are put back on a thread of their own; the poll timer
// runs until that is done.
void ListenToggle::stopInBackground()
{
    if (stopping_.valid())
        stopping_.wait();
    stopping_ = std::async(std::launch::async, [session = std::shared_ptr<listen::ListenSession>(
                                                    std::move(session_))] { session->stop(); });
}

void ListenToggle::stop()
{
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
