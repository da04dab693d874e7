#!/usr/bin/env bash
# Plays a whole game on the real game screen under Xvfb by mouse clicks sent with xdotool:
# a two-player game from the first move to checkmate (f3 e5 g4 Qh4#), then checks the result the
# window reports. Build first: cmake --build build --target game_screen_window
# Usage: scripts/xdotool_game_screen.sh [build dir]
set -euo pipefail
build="${1:-${ZORVATHAN_BUILD_DIR:-build}}"
window_bin="$build/tests/game_screen/game_screen_window"
[ -x "$window_bin" ] || { echo "missing $window_bin: build the game_screen_window target"; exit 1; }
command -v Xvfb > /dev/null && command -v xdotool > /dev/null ||
  { echo "needs Xvfb and xdotool (apt-get install xvfb xdotool)"; exit 1; }

display=":$((90 + RANDOM % 400))"
log="$(mktemp)"
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2> /dev/null || true
  kill "$xvfb_pid" 2> /dev/null || true
  rm -f "$log"
}
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb "$window_bin" > "$log" 2>&1 &
app_pid=$!

board_line=""
for _ in $(seq 150); do
  board_line="$(grep -m1 '^BOARD ' "$log" || true)"
  [ -n "$board_line" ] && break
  sleep 0.1
done
[ -n "$board_line" ] || { echo "the board never showed"; cat "$log"; exit 1; }
read -r _ board_x board_y board_side <<< "$board_line"
window_id="$(xdotool search --sync --name 'Zorvathan game screen' | head -1)"
echo "board at $board_x,$board_y, side $board_side, window $window_id"

# Clicks the centre of a square ("e2"). In a game of two people at one machine the board turns
# to the side to move, so Black's squares ("black" as second argument) are seen mirrored.
click_square() {
  local file=$(( $(printf '%d' "'${1:0:1}") - 97 ))
  local rank="${1:1:1}"
  local column=$file row=$(( 8 - rank ))
  if [ "${2:-white}" = black ]; then column=$(( 7 - file )); row=$(( rank - 1 )); fi
  local x=$(( board_x + (2 * column + 1) * board_side / 16 ))
  local y=$(( board_y + (2 * row + 1) * board_side / 16 ))
  xdotool mousemove --window "$window_id" "$x" "$y" click 1
  sleep 0.4
}

side=white
for move in f2:f3 e7:e5 g2:g4 d8:h4; do
  click_square "${move%%:*}" "$side"
  click_square "${move##*:}" "$side"
  sleep 0.8  # the board turns to the other side
  if [ "$side" = white ]; then side=black; else side=white; fi
done

for _ in $(seq 100); do
  grep -q '^GAME_OVER ' "$log" && break
  sleep 0.1
done
result="$(grep -m1 '^GAME_OVER ' "$log" || true)"
echo "${result:-no result}"
[ "$result" = "GAME_OVER GameEndReason.checkmate player2" ] || { cat "$log"; exit 1; }
echo "PASS: the game was played to checkmate by mouse clicks"
