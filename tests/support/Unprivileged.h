#pragma once

#include <functional>
#include <string>

namespace selvane::testing {

// Runs `check` in a child process that, when this process is root (as CI
// runs), first becomes the user "nobody" in group "nogroup" without
// supplementary groups, as `setpriv --reuid=nobody --regid=nogroup
// --clear-groups` would, so that file permissions apply to it as to any
// user. Returns whether `check` returned true; on any other end *why says
// what happened. The files `check` reads must be reachable by that user.
bool runUnprivileged(const std::function<bool()> &check, std::string *why);

} // namespace selvane::testing
