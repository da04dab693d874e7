#!/usr/bin/env bash
# Drives the real game window under Xvfb by mouse clicks sent with xdotool, through the way out of
# a game that once crashed: Play, New Classic Game, e2-e4, the engine's reply, the hint (odd rounds)
# or the threat (even rounds), Exit, Save Game, a name, OK; then the saved game reopened from Saved
# Games, Exit, Exit. Fails as soon as the window is gone. Uses a fresh home folder of its own.
# Usage: scripts/xdotool_exit_after_hint.sh [game binary] [rounds] [display]
#   ZORVATHAN_SHOTS=<folder> keeps a screenshot after each step to look at.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/xdotool_game_window.sh
. "$root/scripts/xdotool_game_window.sh"
rounds="${2:-20}"
start_game_window "${1:-${ZORVATHAN_BUILD_DIR:-$root/build}/src/app/zorvathan}" \
  "${3:-:$((90 + RANDOM % 400))}"

sleep 3
click 970 37 2                   # the tutorial's Skip
click 762 439 2                  # main menu: Play
alive "play menu"
for round in $(seq "$rounds"); do
  click 762 115 4                # New Classic Game
  alive "round $round game opened"
  click_square e2 0.5
  click_square e4 5              # the engine replies meanwhile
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
