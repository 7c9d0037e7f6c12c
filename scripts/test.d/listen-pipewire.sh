#!/usr/bin/env bash
# selvane-listen on a private PipeWire (pipewire-pulse), the server most
# desktops run: however a run with --move ends (killed, two interrupts, two
# hang-ups, a stop while the server hangs), once the next run has ended by
# SIGTERM the default output and every stream are where they began; a
# caught signal (not a kill) leaves nothing for the next run to do.
# The stack is scripts/pipewire-stack.sh (PIPEWIRE_STACK names another);
# skipped, saying why, where PipeWire is not installed or does not start.
# Usage: scripts/test.d/listen-pipewire.sh <build-dir>
set -euo pipefail
[[ -n ${LISTEN_PW_TRACE:-} ]] && set -x
cd "$(dirname "$0")/../.."
build=${1:?usage: listen-pipewire.sh <build-dir>}
listen=$(realpath "$build/bin/selvane-listen")
stack=${PIPEWIRE_STACK:-$PWD/scripts/pipewire-stack.sh}
if ! command -v pipewire-pulse wireplumber >/dev/null; then
  echo "listen-pipewire: skipped (PipeWire is not installed)"
  exit 0
fi
export PW_BASE=$(mktemp -d)
players=()
cleanup() {
  for pid in "${players[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$stack" stop >/dev/null 2>&1 || true
  rm -rf "$PW_BASE"
}
trap cleanup EXIT
if ! started=$("$stack" start); then
  echo "listen-pipewire: skipped (the PipeWire stack did not start)"
  exit 0
fi
eval "$(tail -1 <<<"$started")"

fail() { echo "listen-pipewire: $*" >&2; exit 1; }
until_true() { # until_true COMMAND...: waits up to 10 s
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
streams() { pactl list short sink-inputs | cut -f1,2 | sort; }
is_default() { [[ $(pactl get-default-sink) == "$1" ]]; }
virtual_gone() { ! pactl list short sinks | grep -q selvane_432; }
# The owner noted on the virtual output is process $1.
owned_by() { pactl list sinks | grep -q "selvane.listen.pid = \"$1\""; }
delivered() { # the signals pending for process $1 are all taken
  ! grep -q '^ShdPnd:.*[1-9a-f]' "/proc/$1/status" 2>/dev/null
}

paplay -d speakers --raw /dev/zero & players+=($!)
paplay -d out --raw /dev/zero & players+=($!)
# Both players on an output: a stream still being linked shows the sink
# index 4294967295 (none).
two_play() {
  [[ $(pactl list short sink-inputs | wc -l) -eq 2 ]] &&
    ! pactl list short sink-inputs | cut -f2 | grep -qx 4294967295
}
until_true two_play || fail "the players do not play"
began=$(streams)
# Moves back are carried out after their answer: wait for them.
streams_as_began() { [[ $(streams) == "$began" ]]; }

# run_case HOW: a first run with --move ends badly, HOW being signals
# ("KILL", "INT INT", "HUP HUP") or "hung" (SIGINT while the server is stopped).
run_case() {
  local how=$1
  "$listen" --move -q & local first=$!
  until_true is_default selvane_432 || fail "$how: --move did not take the default"
  if [[ $how == hung ]]; then
    kill -STOP "$(cat "$PW_BASE/pids/pipewire-pulse")"
    kill -INT "$first"
    local waited=0
    while kill -0 "$first" 2>/dev/null && ((waited < 50)); do sleep 0.1; waited=$((waited + 1)); done
    kill -CONT "$(cat "$PW_BASE/pids/pipewire-pulse")"
    ((waited < 50)) || fail "hung: the stop waited for the server"
  else
    for signal in $how; do
      until_true delivered "$first"
      kill -"$signal" "$first" 2>/dev/null || true # it may have ended already
    done
  fi
  local status=0
  wait "$first" 2>/dev/null || status=$?
  # A caught signal, however many, ends it cleanly. Not so with a hung
  # pipewire-pulse: it drops the requests of a client that has gone before
  # it reads them, so the next start puts back what they would have.
  if [[ $how != KILL && $how != hung ]]; then
    ((status == 0)) || fail "$how: the first run ended with status $status"
    until_true virtual_gone || fail "$how: the first run left selvane_432"
  fi
  "$listen" --move >"$PW_BASE/next.log" 2>&1 & local next=$!
  until_true owned_by "$next" || fail "$how: the next run did not start: $(cat "$PW_BASE/next.log")"
  kill -TERM "$next"
  wait "$next" || fail "$how: the next run did not end cleanly"
  until_true virtual_gone || fail "$how: selvane_432 is left"
  is_default speakers || fail "$how: the default is $(pactl get-default-sink)"
  until_true streams_as_began || fail "$how: the streams are on $(streams), not $began"
}

for how in KILL "INT INT" "HUP HUP" hung; do
  run_case "$how"
done
echo "listen-pipewire: all put back"
