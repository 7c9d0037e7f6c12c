#pragma once

#include <pulse/context.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "MainLoop.h"

namespace selvane::pulse {

// A context's life on a main loop: made, connected to the user's sound
// server (PulseAudio, or PipeWire serving the same protocol), waited on
// within bounds, and released. Every function is called with the loop's
// lock held.

// Reports each state change of the context to `onState` on the loop's
// thread, which calls MainLoop::signal() so that waits see a failure;
// nullptr when out of memory.
pa_context *newContext(MainLoop &loop, const char *clientName, pa_context_notify_cb_t onState,
                       void *userdata);
// Begins connecting to the server the client configuration and
// PULSE_SERVER name, never starting one; false, with the client library's
// words in `failure`, when no attempt could begin.
[[nodiscard]] bool startConnecting(pa_context *context, std::string &failure);
// Stops the context's callbacks, disconnects and releases it; nullptr is
// left behind. Any timer on it must be gone first.
void releaseContext(pa_context *&context);

// The context is connected.
bool ready(const pa_context *context);
// The context is connecting or connected.
bool good(const pa_context *context);

// A Lock held, not on the loop's thread. Waits until done() holds (true),
// or false as soon as the context fails, `limit` passes, or `*giveUp`
// (when given) is set, which is seen within kGiveUpCheck. Callbacks that
// change what done() looks at call MainLoop::signal().
constexpr std::chrono::milliseconds kGiveUpCheck{50};
[[nodiscard]] bool waitUntil(MainLoop &loop, pa_context *context, const std::function<bool()> &done,
                             std::chrono::milliseconds limit,
                             const std::atomic<bool> *giveUp = nullptr);

} // namespace selvane::pulse
