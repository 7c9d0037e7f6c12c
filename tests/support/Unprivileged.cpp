/*
 * Runs a check in a forked child and maps the child's exit status back to a verdict and a reason.
 * When run as root, the child first drops to the user nobody and group nogroup.
 */
#include "Unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace selvane::testing {
namespace {

// Exit statuses of the child besides the check's own 0 and 1.
constexpr int kCannotDrop = 3;

bool dropPrivileges()
{
    const passwd *user = ::getpwnam("nobody");
    const group *nogroup = ::getgrnam("nogroup");
    if (!user || !nogroup)
        return false;
    // Groups are cleared and set before the user, because after setresuid the process may no
    // longer change its groups. The final geteuid test confirms that root is really gone.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(nogroup->gr_gid, nogroup->gr_gid, nogroup->gr_gid) == 0 &&
           ::setresuid(user->pw_uid, user->pw_uid, user->pw_uid) == 0 && ::geteuid() != 0;
}

} // namespace

bool runUnprivileged(const std::function<bool()> &check, std::string *why)
{
    const pid_t child = ::fork();
    if (child < 0) {
        *why = "cannot start the child process";
        return false;
    }
    if (child == 0) {
        if (::geteuid() == 0 && !dropPrivileges())
            ::_exit(kCannotDrop);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    // A child killed by a signal, for example by a crash inside check, lands here rather than in
    // the exit-code switch.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        *why = "the child process did not end normally";
        return false;
    }
    switch (WEXITSTATUS(status)) {
    case 0: return true;
    case kCannotDrop: *why = "cannot become the user nobody"; return false;
    default: *why = "the check failed as an unprivileged user"; return false;
    }
}

} // namespace selvane::testing
