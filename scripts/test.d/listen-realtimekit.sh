#!/usr/bin/env bash
# selvane-listen run by a user who may not use real-time scheduling
# (RLIMIT_RTPRIO 0, no capabilities), as on a desktop: its audio thread asks
# RealtimeKit over the system bus and runs in real time, and the program
# says so; with RealtimeKit's answer a refusal, it says why and plays on.
# A private system bus carries polkitd and rtkit-daemon as a desktop's does;
# a polkit rule that only this polkitd sees (a mount namespace of its own)
# grants RealtimeKit's actions to the user, as a desktop's active session
# is granted them. The user runs a private PulseAudio.
# Skipped, saying why, when not run as root, where rtkit is not installed,
# where even root may not use real-time scheduling or make a mount namespace.
# Usage: scripts/test.d/listen-realtimekit.sh <build-dir>
set -euo pipefail
[[ -n ${LISTEN_RTKIT_TRACE:-} ]] && set -x
cd "$(dirname "$0")/../.."
build=${1:?usage: listen-realtimekit.sh <build-dir>}
listen=$(realpath "$build/bin/selvane-listen")
rtkit=/usr/libexec/rtkit-daemon polkitd=/usr/lib/polkit-1/polkitd user=nobody
skip() { echo "listen-realtimekit: skipped ($*)"; exit 0; }
((EUID == 0)) || skip "a system bus and rtkit-daemon of its own need root"
[[ -x $rtkit && -x $polkitd ]] || skip "rtkit is not installed"
chrt -f 1 true 2>/dev/null || skip "real-time scheduling is not allowed here, not even to root"
unshare -m mount --bind /etc/polkit-1/rules.d /etc/polkit-1/rules.d 2>/dev/null || skip "no mount namespace here for polkitd's rule"

work=$(mktemp -d)
chmod 755 "$work" # the user reaches the bus and the program through it
# A copy the user can run wherever the build lies (a clone under /root is
# closed to others); the program links no library of the build's.
install -m755 "$listen" "$work/selvane-listen"
listen=$work/selvane-listen
daemons=()
cleanup() {
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${daemons[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "listen-realtimekit: $*" >&2
  for each in "$work"/*.log; do echo "--- $each" >&2; cat "$each" >&2; done
  exit 1
}
until_true() { # until_true COMMAND...: waits up to 20 s
  for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus_socket
on_bus() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>$DBUS_SYSTEM_BUS_ADDRESS</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile >"$work/bus.log" 2>&1 &
daemons+=($!)
until_true test -S "$work/system_bus_socket" || fail "the system bus did not start"

mkdir "$work/rules"
cat >"$work/rules/50-selvane-test.rules" <<RULE
polkit.addRule(function(action, subject) {
    if (action.id.indexOf("org.freedesktop.RealtimeKit1.") == 0 && subject.user == "$user")
        return polkit.Result.YES;
});
RULE
chmod -R a+rX "$work/rules"
# shellcheck disable=SC2016 # the inner shell expands them
unshare -m sh -c 'mount --bind "$1" /etc/polkit-1/rules.d && exec "$2"' sh "$work/rules" \
  "$polkitd" >"$work/polkitd.log" 2>&1 &
polkit=$!
daemons+=("$polkit")
until_true on_bus org.freedesktop.PolicyKit1 || fail "polkitd did not start"
# Its log goes through a pipe: rtkit-daemon allows itself no file size.
"$rtkit" --stderr 2> >(cat >"$work/rtkit.log") &
daemons+=($!)
until_true on_bus org.freedesktop.RealtimeKit1 || fail "rtkit-daemon did not start"

home=$work/home
mkdir -m700 "$home"
chown "$user:" "$home"
# "${as_user[@]}" COMMAND...: COMMAND run by the user, with no right to
# real-time scheduling; each part execs the next, so $! is COMMAND's PID.
as_user=(prlimit --rtprio=0:0 setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups
  --inh-caps=-all env HOME="$home" XDG_RUNTIME_DIR="$home")
"${as_user[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --realtime=no \
  -L module-native-protocol-unix -L "module-null-sink sink_name=out" >"$work/pulseaudio.log" 2>&1 &
daemons+=($!)
until_true "${as_user[@]}" pactl info || fail "PulseAudio did not start"

# The scheduling policy of the program's audio thread (PulseAudio's
# threaded main loop) as chrt tells it: SCHED_RR, SCHED_OTHER...
audio_policy() {
  local task
  for task in /proc/"$1"/task/*; do
    [[ $(cat "$task/comm") == threaded-ml ]] || continue
    chrt -p "${task##*/}" | head -1 | sed 's/.*policy: \([A-Z_]*\).*/\1/'
    return
  done
}

# run_case GRANTED: one run of the program; what it says and what its audio
# thread runs under, as RealtimeKit grants (yes) or refuses (no).
run_case() {
  local granted=$1 log=$work/listen-$1.log
  "${as_user[@]}" "$listen" >"$log" 2>&1 &
  local run=$!
  until_true grep -q 'the audio thread runs' "$log" || fail "$granted: nothing said of the audio thread"
  grep -q "^Max realtime priority *0 *0" "/proc/$run/limits" ||
    fail "$granted: the program may use real-time scheduling itself"
  local said policy
  said=$(grep 'the audio thread runs' "$log")
  policy=$(audio_policy "$run")
  if [[ $granted == yes ]]; then
    [[ $said =~ "the audio thread runs in real time (SCHED_"(RR|FIFO)" from RealtimeKit)" ]] ||
      fail "yes: it said: $said"
    [[ $said == *"($policy from RealtimeKit)"* ]] || fail "yes: the audio thread runs $policy; it said: $said"
  else
    [[ $said == *"without real-time priority (SCHED_FIFO refused (Operation not permitted), RealtimeKit refused: "* ]] ||
      fail "no: it said: $said"
    [[ $policy == SCHED_OTHER ]] || fail "no: the audio thread runs $policy"
  fi
  kill -TERM "$run"
  wait "$run" || fail "$granted: it ended with status $?"
}

run_case yes
# Without polkitd RealtimeKit cannot tell whether the user may: it refuses.
kill "$polkit"
wait "$polkit" 2>/dev/null || true
run_case no
echo "listen-realtimekit: RealtimeKit's real time granted and told, its refusal told"
