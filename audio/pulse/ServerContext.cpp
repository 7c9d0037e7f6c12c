/*
 * Helpers for a context's life on the loop: creation with a state callback, connecting without
 * autospawn, release with callbacks cleared first, state checks, and a bounded wait. waitUntil
 * owns a Deadline and, when giving up is possible, a RepeatingTimer that only signals the loop, so
 * wait() wakes at least every kGiveUpCheck to read the flag.
 */
#include "ServerContext.h"

#include <pulse/error.h>
#include <pulse/subscribe.h>

#include <optional>

#include "LoopTimers.h"

namespace selvane::pulse {

pa_context *newContext(MainLoop &loop, const char *clientName, pa_context_notify_cb_t onState,
                       void *userdata)
{
    pa_context *context = pa_context_new(loop.api(), clientName);
    if (context)
        pa_context_set_state_callback(context, onState, userdata);
    return context;
}

bool startConnecting(pa_context *context, std::string &failure)
{
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
        return true;
    failure = pa_strerror(pa_context_errno(context));
    return false;
}

void releaseContext(pa_context *&context)
{
    if (!context)
        return;
    // Callbacks are cleared before disconnecting, so none reaches userdata after release.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

bool ready(const pa_context *context)
{
    return context && pa_context_get_state(context) == PA_CONTEXT_READY;
}

bool good(const pa_context *context)
{
    return context && PA_CONTEXT_IS_GOOD(pa_context_get_state(context));
}

bool waitUntil(MainLoop &loop, pa_context *context, const std::function<bool()> &done,
               std::chrono::milliseconds limit, const std::atomic<bool> *giveUp)
{
    const Deadline deadline(loop, context, limit);
    // Wakes the wait now and then, so that it sees a request to give up.
    std::optional<RepeatingTimer> giveUpCheck;
    if (giveUp)
        giveUpCheck.emplace(loop, context, kGiveUpCheck, [&loop] { loop.signal(); });
    bool finished = false;
    // done() is checked first, so a condition that already holds returns true even after the
    // context failed; an unarmed deadline returns false at once without waiting.
    while (deadline.armed() && !(finished = done())) {
        if (!good(context) || deadline.passed() || (giveUp && giveUp->load()))
            break;
        loop.wait();
    }
    return finished;
}

} // namespace selvane::pulse
