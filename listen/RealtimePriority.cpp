/*
 * Raises the audio thread to real-time scheduling, first by asking the kernel for SCHED_FIFO
 * directly and, when that is refused, through a helper thread that asks RealtimeKit over a private
 * system-bus connection and then reads which policy the thread really got. Each outcome is stored
 * by settle() under the mutex and read by result() from any thread. The destructor joins the
 * helper, whose bus calls each end within kCallTimeoutMs.
 */
#include "RealtimePriority.h"

#include "ErrorText.h"

#include <dbus/dbus.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace selvane::listen {
namespace {

constexpr const char *kService = "org.freedesktop.RealtimeKit1";
constexpr const char *kObject = "/org/freedesktop/RealtimeKit1";
constexpr int kCallTimeoutMs = 1000;

// Owns a DBusError for one scope and frees it on exit; text() gives "no answer" when no message
// was set.
struct BusError {
    DBusError error;
    BusError() { dbus_error_init(&error); }
    ~BusError() { dbus_error_free(&error); }
    std::string text() const { return error.message ? error.message : "no answer"; }
};

// A property of RealtimeKit's as a 64-bit integer, or `fallback`.
int64_t property(DBusConnection *bus, const char *name, int64_t fallback)
{
    // Calls org.freedesktop.DBus.Properties.Get for RealtimeKit's interface and unpacks the
    // variant; a failed call, or a value of any type but a 32- or 64-bit integer, leaves
    // `fallback`.
    DBusMessage *call =
        dbus_message_new_method_call(kService, kObject, "org.freedesktop.DBus.Properties", "Get");
    if (!call)
        return fallback;
    const char *interface = kService;
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                             DBUS_TYPE_INVALID);
    BusError error;
    DBusMessage *reply =
        dbus_connection_send_with_reply_and_block(bus, call, kCallTimeoutMs, &error.error);
    dbus_message_unref(call);
    if (!reply)
        return fallback;
    int64_t value = fallback;
    DBusMessageIter top, variant;
    if (dbus_message_iter_init(reply, &top) &&
        dbus_message_iter_get_arg_type(&top) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(&top, &variant);
        const int type = dbus_message_iter_get_arg_type(&variant);
        if (type == DBUS_TYPE_INT32) {
            int32_t small = 0;
            dbus_message_iter_get_basic(&variant, &small);
            value = small;
        } else if (type == DBUS_TYPE_INT64) {
            dbus_message_iter_get_basic(&variant, &value);
        }
    }
    dbus_message_unref(reply);
    return value;
}

// The name of a real-time policy; null for any other.
const char *policyName(int policy)
{
    // SCHED_RESET_ON_FORK is masked off, so a policy reported with that flag still counts as
    // real-time.
    switch (policy & ~SCHED_RESET_ON_FORK) {
    case SCHED_FIFO:
        return "SCHED_FIFO";
    case SCHED_RR:
        return "SCHED_RR";
    default:
        return nullptr;
    }
}

} // namespace

std::string askRealtimeKit(pid_t thread, int priority)
{
    BusError error;
    DBusConnection *bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error.error);
    if (!bus)
        return "no system bus: " + error.text();
    // libdbus sets a bus connection to end the process on disconnect; this keeps a lost system bus
    // from doing so.
    dbus_connection_set_exit_on_disconnect(bus, false);
    // RealtimeKit grants only to a process whose real-time threads cannot
    // hog a core: their CPU time without blocking is bounded.
    const int64_t mostMicroseconds = property(bus, "RTTimeUSecMax", 200000);
    // Soft and hard limits both equal RTTimeUSecMax, or 200000 µs when the property cannot be
    // read.
    const rlimit limit{static_cast<rlim_t>(mostMicroseconds),
                       static_cast<rlim_t>(mostMicroseconds)};
    setrlimit(RLIMIT_RTTIME, &limit);
    // The priority asked for is RealtimeKit's maximum clamped to 1..priority: with kPriority 5, a
    // maximum of 20 asks 5 and a maximum of 3 asks 3; an unreadable maximum falls back to
    // `priority` itself.
    const uint32_t granted = static_cast<uint32_t>(
        std::clamp<int64_t>(property(bus, "MaxRealtimePriority", priority), 1, priority));
    std::string why;
    DBusMessage *call =
        dbus_message_new_method_call(kService, kObject, kService, "MakeThreadRealtime");
    const uint64_t threadId = static_cast<uint64_t>(thread);
    if (!call || !dbus_message_append_args(call, DBUS_TYPE_UINT64, &threadId, DBUS_TYPE_UINT32,
                                           &granted, DBUS_TYPE_INVALID)) {
        why = "out of memory";
    } else if (DBusMessage *reply = dbus_connection_send_with_reply_and_block(
                   bus, call, kCallTimeoutMs, &error.error)) {
        dbus_message_unref(reply);
    } else {
        why = "RealtimeKit refused: " + error.text();
    }
    if (call)
        dbus_message_unref(call);
    // The connection is private, so it is closed before its last reference goes; every path,
    // success or not, ends here.
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return why;
}

RealtimePriority::~RealtimePriority()
{
    if (helper_.joinable())
        helper_.join();
}

void RealtimePriority::raiseCallingThread()
{
    // Only the first call acts, even when its attempt failed.
    if (asked_)
        return;
    asked_ = true;
    sched_param parameters{};
    parameters.sched_priority = kPriority;
    const int refused = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
    // Granted directly: the result is settled at once and no helper starts.
    if (!refused)
        return settle({true, "SCHED_FIFO"});
    const pid_t thread = gettid();
    // The thread id is taken here on the audio thread, as the helper must name that thread, not
    // itself, to RealtimeKit. helper_ is assigned at most once, guarded by asked_, since replacing
    // a joinable std::thread ends the program.
    helper_ = std::thread([this, thread, refused] {
        const std::string refusedText =
            std::string("SCHED_FIFO refused (") + systemErrorText(refused) + ")";
        if (const std::string why = askRealtimeKit(thread, kPriority); !why.empty())
            return settle({false, refusedText + ", " + why});
        // RealtimeKit chooses the policy (round-robin unless set up
        // otherwise); what the thread runs under is told, not assumed.
        const char *policy = policyName(sched_getscheduler(thread));
        // An error-free reply still counts as failure when the thread's policy reads as neither
        // FIFO nor RR.
        if (!policy)
            return settle({false, refusedText + ", RealtimeKit agreed but nothing changed"});
        settle({true, std::string(policy) + " from RealtimeKit"});
    });
}

RealtimeResult RealtimePriority::result() const
{
    std::lock_guard lock(mutex_);
    return result_;
}

void RealtimePriority::settle(RealtimeResult result)
{
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
}

} // namespace selvane::listen
