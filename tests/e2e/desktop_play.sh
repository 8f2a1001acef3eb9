#!/usr/bin/env bash
# End to end on a real X server: starts the real program, plays level 1 with the keyboard
# and the mouse, closes the window on the level score screen, and checks the exit status
# and the session log; then checks that closing on the start screen writes no row.
# usage: desktop_play.sh PROGRAM CLOSE_TOOL   (run under xvfb-run)
set -euo pipefail
program=$1
close_tool=$2
source "$(dirname "$0")/game_window.sh"

# Presses the answer at row INDEX (0 to 3) with the mouse; the answers of a 1440 x 900
# screen stand at x 160..1280, y 328 + 139 * index, 115 high.
click_answer() {
  local x y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --sync $((X + 720)) $((Y + 328 + 139 * $1 + 57)) click 1
}

feedback_pause() { sleep 4; }

# --- A session stopped on the level score screen ----------------------------------------
start_game
grep -q "현재 플랫폼: Linux" "$work/stdout.txt" || fail "banner without the platform line"
xdotool key Return          # start screen → first question
sleep 0.3
xdotool key Return; feedback_pause            # answer 1 with the focused first answer
xdotool key Down Return; feedback_pause       # answer 2 with the second answer
click_answer 2; feedback_pause                # answer 3 with the mouse
click_answer 3; feedback_pause                # answer 4 with the mouse
close_game                                     # on the level score screen

[ -f "$log" ] || fail "no session log at $log"
lines=$(wc -l <"$log")
[ "$lines" -eq 2 ] || fail "expected header and one row, found $lines lines"
[[ "$(head -n 1 "$log")" == *$'\r' ]] || fail "lines do not end with CR LF"
python3 - "$log" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
header, row = rows
assert header[:3] == ["game", "status", "started_at"], header
record = dict(zip(header, row))
assert record["game"] == "orbela_75_theory_of_mind", record
assert record["status"] == "stopped", record
answers = int(record["correct_actions"]) + int(record["wrong_actions"])
assert answers == 4, record
assert record["score"] == record["correct_actions"], record
assert record["language"] == "ko", record
PY

# --- Closing on the start screen writes nothing --------------------------------------------
start_game
close_game
lines=$(wc -l <"$log")
[ "$lines" -eq 2 ] || fail "closing on the start screen wrote a row"

echo "desktop end-to-end: 1 passed, 0 failed"
