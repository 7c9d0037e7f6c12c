#!/usr/bin/env bash
# Dropouts of selvane-listen over a long stretch of music with every core
# busy (two busy loops a core), on a private PulseAudio and on a private
# PipeWire (pipewire-pulse, started by the stack script): the count and the
# causes its own status line gives (read off a terminal, where it shows).
# Needs: pulseaudio, pulseaudio-utils, ffmpeg, util-linux's script; for
# PipeWire what scripts/pipewire-stack.sh needs (PIPEWIRE_STACK names
# another stack script).
# Usage: bench/listen/listen-dropouts.sh [selvane-listen] [seconds] [servers]
#   servers: "pulseaudio pipewire" (the default), or one of them.
set -euo pipefail
cd "$(dirname "$0")/../.."
program=$(realpath "${1:-build/bin/selvane-listen}")
seconds=${2:-600}
servers=${3:-pulseaudio pipewire}
stack=${PIPEWIRE_STACK:-$PWD/scripts/pipewire-stack.sh}
music_dir=/usr/share/games/wesnoth/1.16/data/core/music
work=$(mktemp -d)
chmod 700 "$work"
load=()
server='' sampler=''
cleanup() {
  [[ -n $sampler ]] && kill "$sampler" 2>/dev/null || true
  for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -n $server ]] && kill "$server" 2>/dev/null || true
  PW_BASE=$work/pw "$stack" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# The music: the pieces one after the other, as long as asked.
ls "$music_dir"/*.ogg | grep -v silence | sed "s/'/'\\\\''/g; s/^/file '/; s/$/'/" >"$work/pieces.txt"
ffmpeg -nostdin -v fatal -f concat -safe 0 -stream_loop -1 -i "$work/pieces.txt" -t "$seconds" \
  -ac 2 -ar 44100 "$work/music.wav"

until_true() { for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
has_virtual() { pactl list short sinks | grep -q selvane_432; }

start_pulseaudio() {
  mkdir -m700 "$work/pa"
  export XDG_RUNTIME_DIR=$work/pa
  unset PULSE_SERVER
  # A session of its own, as a desktop's sound server has (see the stack script).
  setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    -L module-native-protocol-unix -L "module-null-sink sink_name=out" >"$work/pa.log" 2>&1 &
  server=$!
  until_true pactl info
  pactl set-default-sink out
}
stop_pulseaudio() { kill "$server"; wait "$server" 2>/dev/null || true; server=; }
start_pipewire() {
  mkdir -p "$work/pw"
  eval "$(PW_BASE=$work/pw "$stack" start | tail -1)"
  pactl set-default-sink speakers
}
stop_pipewire() { PW_BASE=$work/pw "$stack" stop >/dev/null 2>&1 || true; }

# run SERVER: one stretch of music through selvane-listen, with the load on.
run() {
  "start_$1"
  # A terminal wide enough for the whole status line.
  script -qfec "stty cols 300; exec '$program'" "$work/$1.term" >/dev/null 2>&1 &
  local listen=$!
  until_true has_virtual || { echo "$1: selvane-listen did not start" >&2; return 1; }
  for _ in $(seq $((2 * $(nproc)))); do yes >/dev/null & load+=($!); done
  # The machine's load (one-minute average) every 10 s while the music plays.
  (while sleep 10; do cut -d' ' -f1 /proc/loadavg; done) >"$work/$1.load" &
  sampler=$!
  paplay -d selvane_432 "$work/music.wav"
  kill "$sampler"
  sampler=
  for pid in "${load[@]}"; do kill "$pid"; done
  load=()
  sleep 1 # a last status line
  kill -TERM "$(pgrep -P "$listen")" || true # the program, which the shell became
  wait "$listen" || true
  # Each status line; a dropout count that rose, with the cause then last.
  tr '\r' '\n' <"$work/$1.term" | sed 's/\x1b\[K//g' | grep '^A4\|^warning' >"$work/$1.status" || true
  local final causes
  final=$(tail -1 "$work/$1.status")
  causes=$(grep -o 'dropouts: [0-9]* (last: [^)]*)' "$work/$1.status" | uniq |
             sed 's/.*(last: \(.*\))/\1/' | sort | uniq -c | sed 's/^ */  /' || true)
  printf '%-10s %s s of music, %s busy loops on %s cores, load %s\n  last status: %s\n' \
    "$1" "$seconds" "$((2 * $(nproc)))" "$(nproc)" \
    "$(sort -n "$work/$1.load" | sed -n '1p;$p' | paste -sd-)" "$final"
  printf '  %s\n' "$(tr '\r' '\n' <"$work/$1.term" | grep -o 'the audio thread runs.*' | head -1)"
  [[ -n $causes ]] && printf '  causes of the dropouts (as the count rose):\n%s\n' "$causes"
  # The status is redrawn twice a second: its line number tells the time.
  local rose
  rose=$(awk 'match($0, /dropouts: [0-9]+/) { count = substr($0, RSTART + 10, RLENGTH - 10) }
              count != last { printf "%s%.0f s", (n++ ? ", " : ""), NR / 2; last = count }' \
           "$work/$1.status")
  [[ -n $rose ]] && printf '  the count rose at: %s (after the start)\n' "$rose"
  printf '  status lines with a silent-output warning: %s\n' "$(grep -c '^warning' "$work/$1.status" || true)"
  "stop_$1"
}

for each in $servers; do
  run "$each"
done
