#!/usr/bin/env bash
# Installs the Debian packages Selvane needs. Usage: scripts/setup.sh [run]
#   run   only what building and running the programs need (scripts/run.sh)
#   (no argument) everything: also the tests, benchmarks, fuzzing, trials and
#         packaging (scripts/test.sh, and so CI)
# Idempotent: when everything is already installed it changes nothing.
set -euo pipefail

run_packages=(
  # build
  build-essential cmake pkg-config
  # window
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core fonts-crosextra-caladea
  # pictures of the tuning (SVG)
  qt6-svg-dev
  # audio engine
  libpulse-dev libfftw3-dev
  # file analysis
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libcli11-dev nlohmann-json3-dev
  # retuning (pitch shift with the tempo kept; MP3 encoding comes with libavcodec)
  librubberband-dev
  # live retuning: the real-time shift, and real-time priority from
  # RealtimeKit over D-Bus
  libsoundtouch-dev libdbus-1-dev
)
test_packages=(
  # ccache: scripts/test.sh uses it to cut rebuilds; clang: the fuzz target
  ccache clang libclang-rt-14-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # live retuning's CPU against Rubber Band's LADSPA sinks (bench/listen/listen-cpu.sh)
  rubberband-ladspa bc
  pulseaudio pulseaudio-utils ffmpeg xvfb x11-apps imagemagick xauth file
  # selvane-listen on PipeWire, the server most desktops run (scripts/pipewire-stack.sh)
  pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon
  # its audio thread granted real time by RealtimeKit (scripts/test.d/listen-realtimekit.sh)
  rtkit
  # driving the real window under Xvfb by hand
  xdotool
  # recordings made outside the program for scripts/tuning-trials.sh; and
  # reading selvane-retune's outputs back (sox, Python's wave module)
  sox espeak-ng python3
  # picture sources
  librsvg2-bin
  # rendering the installed help page headless (tests/install)
  chromium
  # spreading an analysis over machines (the README's recipe and its test)
  parallel
  # packaging: the Debian package, desktop entry and AppStream checks
  debhelper lintian devscripts appstream desktop-file-utils
)

case ${1:-all} in
  run) packages=("${run_packages[@]}") ;;
  all) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [run]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: these packages are missing: ${missing[*]}" >&2
    echo "setup: installing them needs root, and sudo is not installed; either run this" >&2
    echo "setup: script as root (su -c 'bash scripts/setup.sh${1:+ $1}'), or install them" >&2
    echo "setup: as root with: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  SUDO=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
