#!/usr/bin/env bash
# Installs every Debian package Selvane needs to build, run and test.
# Idempotent: when everything is already installed it changes nothing.
set -euo pipefail

packages=(
  # build (ccache: scripts/test.sh uses it to cut rebuilds)
  build-essential cmake pkg-config clang libclang-rt-14-dev ccache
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
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  pulseaudio pulseaudio-utils ffmpeg xvfb x11-apps imagemagick xauth file
  # driving the real window under Xvfb by hand
  xdotool
  # recordings made outside the program for scripts/tuning-trials.sh
  sox espeak-ng
  # picture sources
  librsvg2-bin
  # spreading an analysis over machines (the README's recipe and its test)
  parallel
  # packaging: the Debian package, desktop entry and AppStream checks
  debhelper lintian devscripts appstream desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=""
[[ $(id -u) -eq 0 ]] || SUDO="sudo"
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
