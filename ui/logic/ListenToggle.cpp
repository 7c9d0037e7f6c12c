#include "ListenToggle.h"

namespace selvane {
namespace {

constexpr const char *kOnNote = "Listening at 432 Hz";
constexpr const char *kOffNote = "Listening at 432 Hz ended";

} // namespace

void ListenToggle::toggle()
{
    if (listening()) {
        stop();
        controls_.showListenNote(kOffNote);
        return;
    }
    listen::ListenOptions options;
    options.clientName = "Selvane";
    session_ = std::make_unique<listen::ListenSession>(options);
    if (std::string error = session_->start(); !error.empty()) {
        session_.reset();
        controls_.setListenChecked(false);
        controls_.listenFailed("Cannot listen at 432 Hz: " + error);
        return;
    }
    controls_.setListenChecked(true);
    controls_.setListenPollEnabled(true);
    controls_.showListenNote(kOnNote);
}

void ListenToggle::poll()
{
    if (!session_)
        return;
    const listen::ListenSession::Event event = session_->poll();
    if (event.ended) {
        stop();
        controls_.listenFailed("Listening at 432 Hz ended: " + event.message);
    } else if (!event.message.empty()) {
        controls_.showListenNote(event.message);
    }
}

void ListenToggle::stop()
{
    if (!session_)
        return;
    session_.reset(); // removes the virtual output
    controls_.setListenPollEnabled(false);
    controls_.setListenChecked(false);
}

} // namespace selvane
