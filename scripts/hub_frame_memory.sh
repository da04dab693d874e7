#!/usr/bin/env bash
# Measures the game window's memory while a hostile server on loopback sends its hub one huge
# frame (scripts/hostile_hub.py): the window opens Online Play, which registers and connects
# the hub, and its resident memory is sampled once a second. Prints the memory before, the peak
# and at the end, and what the server saw.
# Usage: scripts/hub_frame_memory.sh [game binary] [display] [frame MB] [seconds] [--no-separator]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-${ZORVATHAN_BUILD_DIR:-$root/build}/src/app/zorvathan}"
display="${2:-:$((90 + RANDOM % 400))}"
frame_mb="${3:-512}"
seconds="${4:-40}"
hub_log="$(mktemp)"
python3 "$root/scripts/hostile_hub.py" --port 0 --frame-mb "$frame_mb" ${5:-} > "$hub_log" 2>&1 &
hub_pid=$!
for _ in $(seq 50); do [ -s "$hub_log" ] && break; sleep 0.1; done
ZORVATHAN_API_ORIGIN="$(head -1 "$hub_log")"
export ZORVATHAN_API_ORIGIN
# shellcheck source=scripts/xdotool_game_window.sh
. "$root/scripts/xdotool_game_window.sh"
start_game_window "$game" "$display"
trap 'stop_game_window; kill "$hub_pid" 2> /dev/null || true; rm -f "$hub_log"' EXIT

rss() { awk '/^VmRSS/ { print int($2 / 1024) }' "/proc/$game_pid/status"; }
sleep $((5 * ${ZORVATHAN_SLOW:-1})); alive "started"
click 970 37 3                   # the tutorial's Skip
before="$(rss)"
click 780 553 1; alive "online play"
samples=""
for _ in $(seq "$seconds"); do
  sleep 1
  kill -0 "$game_pid" 2> /dev/null || { echo "the window ended"; break; }
  samples="$samples $(rss)"
done
alive "after the frame"
peak="$(awk '/^VmHWM/ { print int($2 / 1024) }' "/proc/$game_pid/status")"
echo "frame: ${frame_mb} MB${5:+ ($5)}"
echo "resident MB before: $before, peak: $peak, at the end: $(rss)"
echo "each second:$samples"
echo "the server saw: $(tail -n +2 "$hub_log" | sort | uniq -c | tr -s ' ' | paste -sd ';')"
echo "the game said: $(grep -v "^$" "$game_log" | tail -n 5 | paste -sd "|")"
