#!/usr/bin/env bash
# The real program on an X server of its own (Xvfb), keys sent through the server (XTEST) and timed
# to the first damage of its window: Find Next from the find dialog's Return to the end of 1 GiB,
# in turns with grep -c; typing at the start of 100 MB, with the part of the window each key
# damages (in turns with SciTE where it is installed); Ctrl+End in single lines of 10 MB and 100 MB. Needs Xvfb and xdotool, and the data of
# bench/run.sh; the program's settings go to a folder of their own.
#   bench/window/run.sh [--preset NAME]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$here"
preset=release
[ "${1:-}" = --preset ] && preset=$2
build=$here/build/$preset
data=${POMIRA_BENCH_DATA:-$here/build/bench-data}
cmake --build --preset "$preset" -j 4 --target pomira pomira_key_to_screen >/dev/null
timer=$build/bench/pomira_key_to_screen

work=$(mktemp -d)
# The X server on the first free display, which it names once it listens (with the line's end).
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
program=
trap '[ -n "$program" ] && kill $program 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ "$(wc -l < "$work/display")" -ge 1 ] && break
  kill -0 $xvfb 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ "$(wc -l < "$work/display")" -ge 1 ] || { echo "Xvfb named no display" >&2; exit 1; }
display=:$(head -1 "$work/display")
export DISPLAY=$display XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME/pomira" "$XDG_RUNTIME_DIR" "$work/home" && chmod 700 "$XDG_RUNTIME_DIR"
# Not a first run: no greeting.
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira\\Settings]\r\n"First?"="0"\r\n' > "$XDG_CONFIG_HOME/pomira/hkcu.reg"
sleep 1

# Starts the program on FILE; sets $window to its main window, 1150 × 750 at the top left.
start() {
  "$build/app/pomira" "$1" >/dev/null 2>&1 &
  program=$!
  window=$(xdotool search --sync --onlyvisible --name "$(basename "$1") - ")
  xdotool windowsize --sync "$window" 1150 750 windowmove "$window" 0 0 windowfocus --sync "$window"
  sleep 1
}
# Starts a peer editor on FILE, with its settings in the work folder, the same size and place.
start_peer() {
  HOME=$work/home "$1" "$2" >/dev/null 2>&1 &
  program=$!
  window=$(xdotool search --sync --onlyvisible --pid "$program" | tail -1)
  xdotool windowsize --sync "$window" 1150 750 windowmove "$window" 0 0 windowfocus --sync "$window"
  # A large file loads after the window shows.
  sleep 8
}
stop() { kill $program; wait $program 2>/dev/null || true; program=; }
visible() { xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l; }

echo "== $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

file=$data/ja-1g-crlf-utf8.txt
start "$file"
xdotool key alt+s f
dialog=$(xdotool search --sync --onlyvisible --name '^検索$')
xdotool windowfocus --sync "$dialog" type --delay 60 '終端'
for i in 1 2 3 4 5; do
  xdotool windowfocus --sync "$window" key ctrl+Home
  sleep 0.5
  xdotool windowfocus --sync "$dialog"
  sleep 0.2
  echo "Find Next to the end of 1 GiB, Return in the find dialog → damage: $("$timer" "$window" Return 1)"
  [ "$(visible)" -le 2 ] || { echo "a message box came up: the word was not found" >&2; exit 1; }
  /usr/bin/time -f "  grep -c in turn: %e s" env LC_ALL=C grep -c '終端' "$file" >/dev/null
done
stop

# With SciTE installed (Debian's scite), typing is timed in turns with it on the same file and
# window size: its figures are the floor of this row.
typing() {
  xdotool key ctrl+Home
  sleep 0.5
  echo "typing at the start of 100 MB in $1 → damage: $("$timer" "$window" a 200 30)"
}
for turn in 1 2; do
  start "$data/ja-100m-crlf-utf8.txt"
  typing ﾎﾟﾐﾗ
  stop
  if command -v SciTE >/dev/null; then
    start_peer SciTE "$data/ja-100m-crlf-utf8.txt"
    typing SciTE
    stop
  fi
done

for size in 10m 100m; do
  start "$data/ja-$size-one-line-utf8.txt"
  echo "Ctrl+End in the $size single line → damage: $("$timer" "$window" ctrl+End 1)"
  stop
done
echo "== load $(cut -d' ' -f1-3 /proc/loadavg)"
