#!/usr/bin/env bash
# Whole-process CPU of live retuning by −31.77 cents, side by side in one
# private PulseAudio (started with --realtime=no, since the kernel kills a
# real-time daemon whose plug-in overruns its budget): 30 s of music played
# straight into the output, through Rubber Band's LADSPA pitch shifters (R2,
# R3) loaded as module-ladspa-sink (their cost is the server's), and
# through selvane-listen (its cost plus the server's).
# Needs: pulseaudio, pulseaudio-utils, rubberband-ladspa, ffmpeg, bc.
# Usage: bench/listen/listen-cpu.sh [build/bin/selvane-listen] [music file]
set -euo pipefail
program=$(realpath "${1:-build/bin/selvane-listen}")
music=${2:-/usr/share/games/wesnoth/1.16/data/core/music/legends_of_the_north.ogg}
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work
chmod 700 "$work"
ffmpeg -nostdin -v error -i "$music" -ac 2 -ar 44100 -t 40 "$work/music.wav"
pulseaudio -n --daemonize=no --realtime=no --exit-idle-time=-1 --disallow-exit \
  --use-pid-file=no -L module-native-protocol-unix -L "module-null-sink sink_name=out" \
  >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink out

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
percent() { echo "scale=1; 100 * ($2 - $1) / $(getconf CLK_TCK) / 30" | bc; }
# measure NAME SINK [PROGRAM-PID]
measure() {
  local s0 p0=0 p1=0
  s0=$(ticks $server); [ -n "${3:-}" ] && p0=$(ticks "$3")
  timeout 30 paplay -d "$2" "$work/music.wav" || true
  [ -n "${3:-}" ] && p1=$(ticks "$3")
  printf '%-34s server %5s %%  program %5s %%\n' "$1" "$(percent "$s0" "$(ticks $server)")" \
    "$(percent "$p0" "$p1")"
}

measure "direct" out
# Cents first; the other controls at their defaults.
for plugin in "rubberband-pitchshifter-stereo -31.77,,,,," "rubberband-r3-pitchshifter-stereo -31.77,,,,"; do
  set -- $plugin
  module=$(pactl load-module module-ladspa-sink sink_name=shift sink_master=out \
    plugin=ladspa-rubberband label="$1" control="$2")
  measure "LADSPA $1" shift
  pactl unload-module "$module"
done
"$program" -q >"$work/listen.log" 2>&1 &
listen=$!
for _ in $(seq 100); do pactl list short sinks | grep -q selvane_432 && break; sleep 0.1; done
measure "selvane-listen" selvane_432 $listen
kill -TERM $listen
wait $listen
