#pragma once

#include <pulse/thread-mainloop.h>

namespace selvane::pulse {

// A PulseAudio threaded main loop: the "sound server thread" that runs the
// callbacks of the contexts and streams made on it. Callbacks run with the
// loop's lock held; any other thread takes a Lock before it touches what
// they touch.
class MainLoop {
public:
    MainLoop();
    // Stops the thread (see stop) and frees the loop.
    ~MainLoop();
    MainLoop(const MainLoop &) = delete;
    MainLoop &operator=(const MainLoop &) = delete;

    // False when the loop could not be made (out of memory); nothing else
    // may be called then.
    bool valid() const { return loop_ != nullptr; }
    // Starts the thread unless it runs; true when it runs.
    [[nodiscard]] bool start();
    bool running() const { return running_; }
    // Ends the thread and waits for it, unless it does not run. Not from
    // the loop's thread and not with the lock held.
    void stop();

    pa_mainloop_api *api();
    // The lock held or on the loop's thread: wakes every wait().
    void signal();
    // A Lock held, not on the loop's thread: lets go of the lock until
    // signal() is called, then takes it again.
    void wait();

    // Holds the loop's lock: callbacks do not run while it is held. On the
    // loop's own thread, whose callbacks hold the lock already (and where
    // the client library forbids taking it), it takes nothing, so code
    // shared by callbacks and other threads can always take a Lock.
    class Lock {
    public:
        explicit Lock(MainLoop &loop);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pa_threaded_mainloop *loop_; // nullptr on the loop's thread
    };

private:
    pa_threaded_mainloop *loop_;
    bool running_ = false;
};

} // namespace selvane::pulse
