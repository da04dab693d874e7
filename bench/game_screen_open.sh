#!/usr/bin/env bash
# Compares how long two builds of the game screen take to open a long game: runs the
# game_screen_open_bench binaries of both, taking turns, in a wide and a phone-sized window
# (offscreen), and prints each one's median and the ratio. Build the target in each tree first
# (ninja -C <build> game_screen_open_bench) or copy the binaries aside.
#   bench/game_screen_open.sh <before binary> <after binary> [plies] [rounds]
set -euo pipefail
before="$1"
after="$2"
plies="${3:-4000}"
rounds="${4:-5}"
home="$(mktemp -d)"
runtime="$(mktemp -d)"
trap 'rm -rf "$home" "$runtime"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
open_times() {
  "$1" --plies "$plies" --runs 1 --width "$2" --height "$3" 2> /dev/null | awk '/^OPEN_MS/ { print $2 }'
}

echo "opening a game of $plies plies, $rounds rounds per build"
for size in 1200x800 400x800; do
  width="${size%x*}"
  height="${size#*x}"
  times_before=()
  times_after=()
  for _ in $(seq "$rounds"); do
    times_before+=("$(open_times "$before" "$width" "$height")")
    times_after+=("$(open_times "$after" "$width" "$height")")
  done
  median_before="$(printf '%s\n' "${times_before[@]}" | median)"
  median_after="$(printf '%s\n' "${times_after[@]}" | median)"
  ratio="$(awk -v b="$median_before" -v a="$median_after" 'BEGIN { printf "%.2f", b / a }')"
  echo "$size: before ${median_before} ms (${times_before[*]}), after ${median_after} ms" \
    "(${times_after[*]}): ${ratio}x"
done
