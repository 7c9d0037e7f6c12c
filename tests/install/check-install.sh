#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the tree: programs in
# bin/, the window program and its engine file together in lib/selvane/ with
# bin/selvane a relative link, the desktop files, icons and man pages, and
# the installed programs answering --version and --help without a display,
# selvane-analyze drawing a picture with its installed plug-in, and the help
# page with its pictures, rendered.
# Usage: check-install.sh <build-dir> <source-dir>
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/selvane-analyze bin/selvane-retune bin/selvane-listen lib/selvane/selvane; do
  [[ -f $prefix/$f && -x $prefix/$f ]] || fail "$f is not an installed program"
done
[[ -f $prefix/lib/selvane/bass.dll ]] || fail "the engine file is not beside the program"
[[ -L $prefix/bin/selvane ]] || fail "bin/selvane is not a link"
[[ $(readlink "$prefix/bin/selvane") == ../lib/selvane/selvane ]] ||
  fail "bin/selvane links to $(readlink "$prefix/bin/selvane"), not ../lib/selvane/selvane"
stray=$(find "$prefix/bin" -mindepth 1 ! -name 'selvane*')
[[ -z $stray ]] || fail "not a program in bin/: $stray"

# Started through the link, without a display or Qt platform: no window opens.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/selvane" --version)
[[ $out == "selvane "* ]] || fail "selvane --version said: $out"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/selvane" --help | grep -q '^Usage: selvane' ||
  fail "selvane --help shows no usage"
for program in selvane-analyze selvane-retune selvane-listen; do
  "$prefix/bin/$program" --version | grep -q "^$program " || fail "$program --version"
done
# Every help fits an 80-column terminal, counted in characters.
(
  export LC_ALL=C.UTF-8
  for program in selvane selvane-analyze selvane-retune; do
    while IFS= read -r line; do
      ((${#line} < 80)) || fail "$program --help has a line of ${#line} characters: $line"
    done < <(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --help)
  done
)

# The installed selvane-analyze finds its picture plug-in in lib/selvane/.
[[ -f $prefix/lib/selvane/selvane-picture.so ]] || fail "the picture plug-in is not installed"
ffmpeg -loglevel error -f lavfi -i sine=frequency=432:duration=2 "$prefix/tone.wav"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/selvane-analyze" -q \
  --plot "$prefix/plots" "$prefix/tone.wav" >/dev/null 2>&1 || fail "selvane-analyze --plot"
[[ -s $prefix/plots/tone.tuning.svg ]] || fail "selvane-analyze --plot wrote no picture"

# Desktop integration: one desktop entry and metainfo under the same
# reverse-DNS id, valid, with icons named after it at every size.
desktop=("$prefix"/share/applications/*.desktop)
[[ ${#desktop[@]} == 1 && -f ${desktop[0]} ]] || fail "not one desktop entry: ${desktop[*]}"
id=$(basename "${desktop[0]}" .desktop)
[[ $id =~ ^[a-z0-9-]+(\.[a-z0-9-]+)+\.[A-Za-z0-9]+$ ]] || fail "desktop id $id is not reverse DNS"
[[ -f $prefix/share/metainfo/$id.metainfo.xml ]] || fail "no metainfo for $id"
grep -qx "Icon=$id" "${desktop[0]}" || fail "the desktop entry names another icon"
grep -qx 'Exec=selvane %F' "${desktop[0]}" || fail "the desktop entry passes no files"
for type in audio/flac audio/mpeg audio/x-wav audio/ogg; do
  grep -q "^MimeType=.*$type;" "${desktop[0]}" || fail "the desktop entry does not open $type"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ -f $icon ]] || fail "no $size px icon"
  [[ $(file -b "$icon") == "PNG image data, $size x $size,"* ]] || fail "$icon is not $size px"
done
[[ -f $prefix/share/icons/hicolor/scalable/apps/$id.svg ]] || fail "no scalable icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "${desktop[0]}" || fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --no-color "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "appstreamcli validate"
fi

# The help page beside the window program, where Help finds it, with every
# picture it shows; rendered by a headless Chromium where there is one, into
# $SELVANE_SCREENSHOTS/help-page.png when that folder is given.
help=$prefix/lib/selvane/help/index.html
[[ -f $help ]] || fail "the help page is not beside the program"
grep -q '<title>Selvane help</title>' "$help" || fail "$help is not the help page"
while read -r picture; do
  [[ -f $prefix/lib/selvane/help/$picture ]] || fail "the help page's picture $picture is missing"
done < <(grep -o '<img src="[^"]*"' "$help" | sed 's/<img src="\(.*\)"/\1/')
chromium=$(command -v chromium || true)
if [[ -n $chromium ]]; then
  sandbox=()
  [[ $(id -u) -ne 0 ]] || sandbox=(--no-sandbox) # Chromium refuses root with its sandbox
  shot=${SELVANE_SCREENSHOTS:-$prefix}/help-page.png
  timeout 60 "$chromium" --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync "${sandbox[@]}" --user-data-dir="$prefix/chromium" \
    --window-size=1000,2400 --screenshot="$shot" "file://$help" >/dev/null 2>&1 ||
    fail "chromium could not render $help"
  [[ $(file -b "$shot") == "PNG image data, 1000 x 2400,"* ]] || fail "no screenshot of the help page"
  # A page that failed to load renders as one flat colour.
  if command -v identify >/dev/null; then
    colours=$(identify -format '%k' "$shot")
    ((colours > 100)) || fail "the help page renders with $colours colours only"
  fi
fi

# Every manual page.
for man in "$source"/docs/man/*.1; do
  [[ -e $man ]] || continue
  [[ -f $prefix/share/man/man1/$(basename "$man") ]] || fail "man page $(basename "$man") not installed"
done
echo "check-install: tree ok"
