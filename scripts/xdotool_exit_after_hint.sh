#!/usr/bin/env bash
# Drives the real game window under Xvfb by mouse clicks sent with xdotool, through the way out of
# a game that once crashed: Play, New Classic Game, e2-e4, the engine's reply, the hint (odd rounds)
# or the threat (even rounds), Exit, Save Game, a name, OK; then the saved game reopened from Saved
# Games, Exit, Exit. Fails as soon as the window is gone. Uses a fresh home folder of its own.
# Usage: scripts/xdotool_exit_after_hint.sh [game binary] [rounds] [display]
#   ZORVATHAN_SHOTS=<folder> keeps a screenshot after each step to look at.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-${ZORVATHAN_BUILD_DIR:-$root/build}/src/app/zorvathan}"
rounds="${2:-20}"
display="${3:-:$((90 + RANDOM % 400))}"
shots="${ZORVATHAN_SHOTS:-}"
[ -x "$game" ] || { echo "missing $game: build the zorvathan target"; exit 1; }
command -v Xvfb > /dev/null && command -v xdotool > /dev/null ||
  { echo "needs Xvfb and xdotool (apt-get install xvfb xdotool)"; exit 1; }
if [ -n "$shots" ]; then
  command -v import > /dev/null || { echo "ZORVATHAN_SHOTS needs import (imagemagick)"; exit 1; }
  mkdir -p "$shots"
fi

home="$(mktemp -d)"
log="$home/game.log"
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  [ -n "${game_pid:-}" ] && kill "$game_pid" 2> /dev/null || true
  kill "$xvfb_pid" 2> /dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done

HOME="$home" QT_QPA_PLATFORM=xcb "$game" > "$log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 200); do
  window="$(xdotool search --onlyvisible --name '^Chess$' 2> /dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the window never showed"; cat "$log"; exit 1; }

step=0
# Fails with the game's output when the process or its window is gone.
alive() {
  if ! kill -0 "$game_pid" 2> /dev/null || ! xdotool getwindowname "$window" > /dev/null 2>&1; then
    echo "FAIL: the window is gone after: $1"
    wait "$game_pid" 2> /dev/null || echo "exit status $?"
    tail -n 30 "$log"
    exit 1
  fi
  if [ -n "$shots" ]; then
    step=$((step + 1))
    import -window root "$shots/$(printf '%03d' "$step")-${1// /_}.png"
  fi
}

# Clicks a point of the window (1024 by 768), then waits.
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep "${3:-1}"
}

# The centre of a square ("e2") of the board seen from White.
square() {
  local file=$(( $(printf '%d' "'${1:0:1}") - 97 ))
  echo "$((85 + 70 * file)) $((140 + 70 * (8 - ${1:1:1})))"
}

sleep 3
click 970 37 2                   # the tutorial's Skip
click 762 439 2                  # main menu: Play
alive "play menu"
for round in $(seq "$rounds"); do
  click 762 115 4                # New Classic Game
  alive "round $round game opened"
  # shellcheck disable=SC2046 # the square's two coordinates
  click $(square e2) 0.5
  # shellcheck disable=SC2046
  click $(square e4) 5           # the engine replies meanwhile
  alive "round $round e2-e4 answered"
  if [ $((round % 2)) -eq 1 ]; then
    click 946 611 4              # the hint (bulb)
  else
    click 829 611 4              # the threat
  fi
  alive "round $round arrow shown"
  click 829 666 1.5              # Exit
  click 512 389 1.5              # Save Game
  click 512 345 0.5              # the name field
  xdotool type --delay 20 "round $round"
  click 512 404 3                # OK: back on the play menu
  alive "round $round saved and left"
  click 762 286 3                # Saved Games
  click 250 205 1                # the newest saved game: selected,
  click 250 205 4                # then opened
  alive "round $round reopened"
  click 829 666 1.5              # Exit
  click 512 359 3                # Exit: back on the saved games
  alive "round $round reopened and left"
  click 47 37 2                  # back to the play menu
  echo "round $round: no crash"
done
alive "the end"
echo "PASS: $rounds rounds, the window stayed up"
