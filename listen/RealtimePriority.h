#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>

namespace selvane::listen {

struct RealtimeResult {
    bool raised = false;
    // "SCHED_FIFO", "SCHED_RR from RealtimeKit" (the policy it granted), or
    // why the thread stayed as it was.
    std::string how;
};

// Real-time scheduling for the audio thread, as sound server clients get
// it: SCHED_FIFO directly where the user may (a real-time limit, as audio
// groups have), else from RealtimeKit over the system bus
// (org.freedesktop.RealtimeKit1), which grants it to desktop users. The
// D-Bus call runs on a helper thread, so the audio thread never waits.
class RealtimePriority {
public:
    static constexpr int kPriority = 5;
    RealtimePriority() = default;
    ~RealtimePriority(); // waits for the helper (its call is bounded)
    RealtimePriority(const RealtimePriority &) = delete;
    RealtimePriority &operator=(const RealtimePriority &) = delete;

    // The audio thread, on each wake-up: the first call asks; later calls
    // do nothing.
    void raiseCallingThread();
    // Any thread: empty `how` until an answer came.
    RealtimeResult result() const;

private:
    void settle(RealtimeResult result);

    bool asked_ = false; // audio thread only
    mutable std::mutex mutex_;
    RealtimeResult result_;
    std::thread helper_;
};

// Asks RealtimeKit to run thread `thread` of this process at `priority`
// under SCHED_FIFO, first bounding the process's real-time CPU time as
// RealtimeKit requires. Blocks up to a second. Empty on success, else why not.
std::string askRealtimeKit(pid_t thread, int priority);

} // namespace selvane::listen
