# shellcheck shell=bash
# Sourced by the scripts that drive the real game window under Xvfb with xdotool (not run by
# itself). start_game_window starts Xvfb and the game with a fresh home folder of its own; then
# click, click_square and alive drive and watch it. The window is 1024 by 768; points are the window's.
#   ZORVATHAN_SHOTS=<folder> keeps a screenshot after each step that alive names.

# start_game_window <game binary> <display>
start_game_window() {
  local game="$1"
  [ -x "$game" ] || { echo "missing $game: build the zorvathan target"; exit 1; }
  if ! command -v Xvfb > /dev/null || ! command -v xdotool > /dev/null; then
    echo "needs Xvfb and xdotool (apt-get install xvfb xdotool)"
    exit 1
  fi
  shots="${ZORVATHAN_SHOTS:-}"
  if [ -n "$shots" ]; then
    command -v import > /dev/null || { echo "ZORVATHAN_SHOTS needs import (imagemagick)"; exit 1; }
    mkdir -p "$shots"
  fi
  game_home="$(mktemp -d)"
  game_log="$game_home/game.log"
  Xvfb "$2" -screen 0 1280x900x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  trap stop_game_window EXIT
  export DISPLAY="$2"
  for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
  HOME="$game_home" QT_QPA_PLATFORM=xcb "$game" > "$game_log" 2>&1 &
  game_pid=$!
  window=""
  # An instrumented build takes far longer to show its window.
  for _ in $(seq 600); do
    window="$(xdotool search --onlyvisible --name '^Chess$' 2> /dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "the window never showed"; cat "$game_log"; exit 1; }
  step=0
}

stop_game_window() {
  if [ -n "${game_pid:-}" ]; then kill "$game_pid" 2> /dev/null || true; fi
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2> /dev/null || true; fi
  rm -rf "${game_home:-}"
}

# Fails with the game's output when the process or its window is gone, or when a sanitizer
# reported anything.
alive() {
  if ! kill -0 "$game_pid" 2> /dev/null || ! xdotool getwindowname "$window" > /dev/null 2>&1; then
    echo "FAIL: the window is gone after: $1"
    wait "$game_pid" 2> /dev/null || echo "exit status $?"
    tail -n 40 "$game_log"
    exit 1
  fi
  if grep -qE "ERROR: AddressSanitizer|runtime error:" "$game_log"; then
    echo "FAIL: a sanitizer report after: $1"
    cat "$game_log"
    exit 1
  fi
  if [ -n "$shots" ]; then
    step=$((step + 1))
    import -window root "$shots/$(printf '%03d' "$step")-${1// /_}.png"
  fi
}

# Clicks a point of the window, then waits (seconds, times ZORVATHAN_SLOW for slow builds).
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep "$(awk -v s="${3:-1}" -v f="${ZORVATHAN_SLOW:-1}" 'BEGIN { print s * f }')"
}

# Clicks the centre of a square ("e2") of the game screen's board seen from White, then waits.
click_square() {
  local file=$(( $(printf '%d' "'${1:0:1}") - 97 ))
  click "$((85 + 70 * file))" "$((140 + 70 * (8 - ${1:1:1})))" "${2:-1}"
}
