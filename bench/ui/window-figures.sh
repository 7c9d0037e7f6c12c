#!/usr/bin/env bash
# Whole-process figures for the window program under Xvfb and a private
# PulseAudio server whose default source is a 432 Hz sine: process start to
# the window shown, resident memory and CPU while idle with the meters
# running, and Start to the verdict of a 20-s measurement with the CPU it
# takes. The verdict's moment is when the history gains its entry.
# Usage: bench/ui/window-figures.sh [build/bin/selvane] [runs]
set -euo pipefail
program=$(realpath "${1:-build/bin/selvane}")
runs=${2:-3}
work=$(mktemp -d)
server_pid='' xvfb_pid='' window_pid=''
cleanup() {
  for pid in $window_pid $server_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  -L module-native-protocol-unix -L "module-null-sink sink_name=out" \
  -L "module-sine-source source_name=sine432 rate=44100 frequency=432" >/dev/null 2>&1 &
server_pid=$!
until pactl info >/dev/null 2>&1; do sleep 0.1; done
pactl set-default-source sine432
display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.1; done
unset QT_QPA_PLATFORM

ticks=$(getconf CLK_TCK)
cpu_seconds() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }
now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
history=$XDG_DATA_HOME/selvane/history.jsonl

printf '%-4s %10s %10s %12s %16s %14s\n' run "shown s" "RSS MB" "idle CPU %" "Start->verdict s" "measure CPU %"
for run in $(seq "$runs"); do
  rm -f "$history"
  begin=$(now)
  "$program" >"$work/log" 2>&1 &
  window_pid=$!
  until window=$(xdotool search --onlyvisible --pid "$window_pid" 2>/dev/null | head -1) &&
        [[ -n $window ]]; do sleep 0.01; done
  shown=$(calc "$(now) - $begin")
  sleep 5 # settled: the device open, the meters running
  cpu0=$(cpu_seconds "$window_pid"); t0=$(now)
  sleep 20
  idle=$(calc "($(cpu_seconds "$window_pid") - $cpu0) * 100 / ($(now) - $t0)")
  rss=$(awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$window_pid/status")
  # Start lies at 6000..7695 x 360..975 twips of the client area, under the menu bar.
  cpu0=$(cpu_seconds "$window_pid")
  xdotool mousemove --window "$window" 456 67 click 1
  start=$(now)
  until [[ -s $history ]]; do sleep 0.01; done
  verdict=$(calc "$(now) - $start")
  measuring=$(calc "($(cpu_seconds "$window_pid") - $cpu0) * 100 / $verdict")
  grep -q '"verdict": *"432"' "$history" || echo "run $run: not 432: $(cat "$history")" >&2
  printf '%-4s %10.2f %10s %12s %16.2f %14s\n' "$run" "$shown" "$rss" "$idle" "$verdict" "$measuring"
  kill "$window_pid"; wait "$window_pid" 2>/dev/null || true; window_pid=''
done
