#!/usr/bin/env bash
# End to end on a real X server: a double-click (two clicks 120 ms apart) on the start screen
# and on the level score screen, with the pointer where an answer of the next question will
# be, opens the next screen and answers nothing; a single click on that answer a moment
# later does answer it. What was answered is read back from the session rows.
# usage: double_click.sh PROGRAM CLOSE_TOOL   (run under xvfb-run)
set -euo pipefail
program=$1
close_tool=$2
# Up to 30 s for the window: the machine may be busy with other builds.
window_wait=300
source "$(dirname "$0")/game_window.sh"

double_click() { xdotool click --repeat 2 --delay 120 1; }
feedback_pause() { sleep 4; }

# Answers given in the session rows, one "correct+wrong" total per row.
answers_per_row() {
  python3 - "$log" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.DictReader(f))
print(" ".join(str(int(r["correct_actions"]) + int(r["wrong_actions"])) for r in rows))
PY
}

# --- A double-click on the start screen ------------------------------------------------------
start_game
pointer_on_answer 2
double_click
sleep 1
[ -n "${NUBELLO_SCREENSHOT_DIR:-}" ] && import -window root "$NUBELLO_SCREENSHOT_DIR/double_click_start.png"
close_game
[ "$(answers_per_row)" = "0" ] || fail "the double-click on the start screen answered: $(answers_per_row)"

# --- The same place clicked once after the question is up answers it ------------------------
start_game
pointer_on_answer 2
double_click
sleep 1
xdotool click 1
feedback_pause
close_game
[ "$(answers_per_row)" = "0 1" ] || fail "a single click on an answer did not answer: $(answers_per_row)"

# --- A double-click on the level score screen -------------------------------------------------
start_game
xdotool key Return
sleep 0.5
for _ in 1 2 3 4; do
  xdotool key Return
  feedback_pause
done
pointer_on_answer 2
[ -n "${NUBELLO_SCREENSHOT_DIR:-}" ] && import -window root "$NUBELLO_SCREENSHOT_DIR/double_click_level_score.png"
double_click
sleep 1
[ -n "${NUBELLO_SCREENSHOT_DIR:-}" ] && import -window root "$NUBELLO_SCREENSHOT_DIR/double_click_next_level.png"
close_game
[ "$(answers_per_row)" = "0 1 4" ] ||
  fail "the double-click on the level score screen answered the next question: $(answers_per_row)"

echo "double click end-to-end: 3 passed, 0 failed"
