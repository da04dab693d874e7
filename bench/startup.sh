#!/usr/bin/env bash
# Start-up time of the game as a new user sees it: each run launches the binary under its own
# Xvfb with a fresh HOME and reports when the window is first painted and when the first screen
# has stopped changing (drawn completely), in milliseconds from the launch; prints the medians.
#   bench/startup.sh [binary] [runs] [display number]
# STARTUP_PREPARE, when set, is a command run with each fresh home as its last argument before
# the launch, e.g. STARTUP_PREPARE="scripts/failing_home.sh big-journal" for a 200 MB journal.
# Needs Xvfb, a C compiler and the X11 headers (scripts/install-deps.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$root/build/src/app/zorvathan}")"
runs="${2:-7}"
display="${3:-77}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/probe" "$root/bench/first_paint_probe.c" -lX11

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

first=()
settled=()
for run in $(seq "$runs"); do
  home="$work/home-$run"
  runtime="$work/runtime-$run"
  mkdir -p "$home" "$runtime"
  if [ -n "${STARTUP_PREPARE:-}" ]; then $STARTUP_PREPARE "$home"; fi
  chmod 700 "$runtime"
  Xvfb ":$display" -screen 0 1400x900x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.05
  done
  result="$(env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" DISPLAY=":$display" \
    QT_QPA_PLATFORM=xcb "$work/probe" 600 8000 "$binary" 2> /dev/null || true)"
  kill "$xvfb" 2> /dev/null || true
  wait "$xvfb" 2> /dev/null || true
  read -r _ first_ms _ settled_ms <<< "$result"
  if [ -z "${first_ms:-}" ]; then
    echo "run $run: no paint measured" >&2
    continue
  fi
  echo "run $run: first paint ${first_ms} ms, first screen drawn ${settled_ms} ms"
  first+=("$first_ms")
  settled+=("$settled_ms")
done
[ ${#first[@]} -gt 0 ] || exit 1
echo "median of ${#first[@]} runs: first paint $(printf '%s\n' "${first[@]}" | median) ms," \
  "first screen drawn $(printf '%s\n' "${settled[@]}" | median) ms"
