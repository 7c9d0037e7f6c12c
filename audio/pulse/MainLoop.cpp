/*
 * Owns a threaded main loop: running_ makes start() and stop() repeatable, and the destructor
 * stops the thread before freeing the loop. A Lock takes nothing on the loop's thread.
 */
#include "MainLoop.h"

namespace selvane::pulse {

MainLoop::MainLoop() : loop_(pa_threaded_mainloop_new()) {}

MainLoop::~MainLoop()
{
    if (!loop_)
        return;
    stop();
    pa_threaded_mainloop_free(loop_);
}

bool MainLoop::start()
{
    if (!running_)
        running_ = pa_threaded_mainloop_start(loop_) >= 0;
    return running_;
}

void MainLoop::stop()
{
    if (!running_)
        return;
    pa_threaded_mainloop_stop(loop_);
    running_ = false;
}

pa_mainloop_api *MainLoop::api() { return pa_threaded_mainloop_get_api(loop_); }

void MainLoop::signal() { pa_threaded_mainloop_signal(loop_, 0); }

void MainLoop::wait() { pa_threaded_mainloop_wait(loop_); }

MainLoop::Lock::Lock(MainLoop &loop)
    : loop_(pa_threaded_mainloop_in_thread(loop.loop_) ? nullptr : loop.loop_)
{
    if (loop_)
        pa_threaded_mainloop_lock(loop_);
}

MainLoop::Lock::~Lock()
{
    if (loop_)
        pa_threaded_mainloop_unlock(loop_);
}

} // namespace selvane::pulse
