#!/usr/bin/env bash
# End to end on a real X server of 1024 x 768, smaller than the smallest game (1100 x 740):
# the window fits the display and shows the whole game scaled down, an answer is pressed
# where the window shows it, then F11 (under a window manager) gives the whole screen, the
# game scaled to fit it, and another answer is pressed there; the log counts both answers.
# usage: small_display.sh PROGRAM CLOSE_TOOL [WINDOW_MANAGER]   (run under xvfb-run)
set -euo pipefail
program=$1
close_tool=$2
window_manager=${3:-}
source "$(dirname "$0")/game_window.sh"

if [ -n "$window_manager" ]; then
  "$window_manager" >/dev/null 2>&1 &
  manager_pid=$!
  trap 'kill "$manager_pid" 2>/dev/null || true; stop_game; rm -rf "$work"' EXIT
  sleep 1
fi

geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
# Presses answer INDEX (0 to 3) of the 1100 x 740 layout (answers 99 px apart from y 365,
# centred on x 550) where a picture placed at PICTURE_Y and scaled by WIDTH / 1100 shows it.
click_answer() {
  local x y
  x=$((550 * WIDTH / 1100))
  y=$((picture_y + (365 + 99 * $1) * WIDTH / 1100))
  xdotool mousemove --window "$window" --sync "$x" "$y" click 1
}

start_game
geometry
[ "$WIDTH" -le 1024 ] && [ "$HEIGHT" -le 768 ] || fail "a ${WIDTH}x${HEIGHT} window on a 1024x768 display"
picture_y=$(((HEIGHT - 740 * WIDTH / 1100) / 2))
xdotool key Return
sleep 0.5
click_answer 0
sleep 4

if [ -n "$window_manager" ]; then
  xdotool key F11
  sleep 2
  geometry
  [ "$WIDTH" -eq 1024 ] && [ "$HEIGHT" -eq 768 ] || fail "F11 gave a ${WIDTH}x${HEIGHT} window"
  picture_y=$(((HEIGHT - 740 * WIDTH / 1100) / 2))
  # The band above the picture is margin: a press there reaches nothing.
  xdotool mousemove --window "$window" --sync 512 5 click 1
  sleep 0.5
  click_answer 1
  sleep 4
  expected=2
else
  expected=1
fi
close_game

python3 - "$log" "$expected" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    header, row = list(csv.reader(f))
record = dict(zip(header, row))
answers = int(record["correct_actions"]) + int(record["wrong_actions"])
assert answers == int(sys.argv[2]), record
PY
echo "small display end-to-end: 1 passed, 0 failed"
