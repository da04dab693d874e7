#!/usr/bin/env bash
# Compares how long two builds take to show Saved Games for a large library, and their peak
# memory: fills one home with the games (with the first binary), then runs the
# saved_games_open_bench binaries of both on it, taking turns, offscreen, and prints each one's
# median time and memory. Build the target in each tree first
# (ninja -C <build> saved_games_open_bench) or copy the binaries aside.
#   bench/saved_games_open.sh <before binary> <after binary> [games] [rounds]
set -euo pipefail
before="$1"
after="$2"
games="${3:-5000}"
rounds="${4:-5}"
home="$(mktemp -d)"
runtime="$(mktemp -d)"
trap 'rm -rf "$home" "$runtime"' EXIT
export HOME="$home" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
"$before" --fill "$games" > /dev/null 2>&1
declare -A times memory
for _ in $(seq "$rounds"); do
  for build in before after; do
    binary="$before"
    [ "$build" = after ] && binary="$after"
    out="$("$binary" 2> /dev/null)"
    times[$build]+="$(awk '/^OPEN_MS/ { print $2 }' <<< "$out") "
    memory[$build]+="$(awk '/^PEAK_RSS_KB/ { print int($2 / 1024) }' <<< "$out") "
  done
done
echo "Saved Games with $games games, $rounds rounds per build (offscreen, 1200x800)"
for build in before after; do
  t="$(tr ' ' '\n' <<< "${times[$build]}" | grep . | median)"
  m="$(tr ' ' '\n' <<< "${memory[$build]}" | grep . | median)"
  echo "$build: shown in ${t} ms (${times[$build]% }), peak ${m} MB (${memory[$build]% })"
done
