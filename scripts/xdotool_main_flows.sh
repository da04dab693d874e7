#!/usr/bin/env bash
# Drives the real game window under Xvfb through its main flows by mouse clicks sent with
# xdotool: start, the tutorial's Skip, a classic game with e2-e4, hint and threat, Exit with Save
# Game, the saved game reopened and left, the army editor to an expanded game (a preset added and
# the presets opened on the way), that game with a move, hint and threat, then the settings (board
# theme, hints, sound). Fails when the window goes or a sanitizer reports anything, so it serves
# an AddressSanitizer build of the game too:
#   cmake -S . -B build-asan-game -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVATHAN_TESTS=OFF \
#     -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" ... --target zorvathan
#   ZORVATHAN_SLOW=3 scripts/xdotool_main_flows.sh build-asan-game/src/app/zorvathan
# Usage: scripts/xdotool_main_flows.sh [game binary] [display]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/xdotool_game_window.sh
. "$root/scripts/xdotool_game_window.sh"
start_game_window "${1:-${ZORVATHAN_BUILD_DIR:-$root/build}/src/app/zorvathan}" \
  "${2:-:$((90 + RANDOM % 400))}"

move() { click_square "$1"; click_square "$2" 8; }

sleep $((5 * ${ZORVATHAN_SLOW:-1})); alive "started"
click 970 37 3; alive "tutorial skipped"
click 762 439 3                  # main menu: Play
click 762 115 6; alive "classic game"
move e2 e4; alive "e2-e4 answered"
click 946 611 6; alive "hint"
click 829 611 6; alive "threat"
click 829 666 2                  # Exit
click 512 389 2                  # Save Game
click 512 345 1
xdotool type --delay 30 "main flows"
click 512 404 4; alive "saved and left"
click 762 286 4                  # Saved Games
click 250 205 1; click 250 205 6; alive "reopened"
click 829 666 2; click 512 359 4; alive "reopened and left"
click 47 37 3                    # back to the play menu
click 762 172 6; alive "army editor"
# A chancellor for the queen, an archbishop for a rook: 39 points again.
click 904 298 1; click_square d1
click 754 298 1; click_square a1; alive "army changed"
click 928 475 2; click 512 404 3; alive "preset added"
click 748 475 4; alive "presets"
click 47 37 3
click 748 532 4; alive "black's army"   # Next
click 748 532 6; alive "expanded game"  # Start
move e2 e4; alive "expanded e2-e4 answered"
click 946 611 6; click 829 611 6; alive "expanded hint and threat"
click 829 666 2; click 512 328 4; alive "expanded game left"
click 47 37 3                    # back to the main menu
click 918 37 4; alive "settings"
click 260 138 2; click 220 260 3; alive "board theme"
click 954 270 2; click 954 270 2 # hints off and on
click 402 138 2
click 954 538 2; click 954 538 2 # sound off and on
alive "settings changed"
click 47 37 3; alive "main menu"
echo "PASS: the main flows ran"
