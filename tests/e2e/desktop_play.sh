#!/usr/bin/env bash
# End to end on a real X server: starts the real program, plays level 1 with the keyboard
# and the mouse, closes the window on the level score screen, and checks the exit status,
# the session log, the trial log beside it and the report; then checks that closing on the
# start screen writes no row.
# usage: desktop_play.sh PROGRAM CLOSE_TOOL   (run under xvfb-run)
set -euo pipefail
program=$1
close_tool=$2
source "$(dirname "$0")/game_window.sh"

# Presses the answer at row INDEX (0 to 3) with the mouse.
click_answer() {
  pointer_on_answer "$1"
  xdotool click 1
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

# One trial row per answer, joined to the session row, with the input that gave it.
trials="$work/session_logs/orbela_75_theory_of_mind_trials.csv"
[ -f "$trials" ] || fail "no trial log at $trials"
python3 - "$log" "$trials" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    session = dict(zip(*list(csv.reader(f))))
with open(sys.argv[2], newline="", encoding="utf-8") as f:
    header, *rows = list(csv.reader(f))
assert header == ["session_started_at", "level", "question", "kind", "item", "chosen", "answer",
                  "correct", "response_ms", "input", "session_id", "level_questions"], header
records = [dict(zip(header, row)) for row in rows]
assert [r["input"] for r in records] == ["keyboard", "keyboard", "mouse", "mouse"], records
assert [r["question"] for r in records] == ["1", "2", "3", "4"], records
assert all(r["session_started_at"] == session["started_at"] for r in records), records
assert len({r["session_id"] for r in records}) == 1 and len(records[0]["session_id"]) == 16, records
assert all(r["level_questions"] == "4" for r in records), records
assert all(r["kind"] == "feeling" and r["level"] == "1" for r in records), records
assert all(int(r["response_ms"]) > 0 for r in records), records
assert sum(int(r["correct"]) for r in records) == int(session["correct_actions"]), records
PY
report="$work/session_logs/orbela_75_theory_of_mind_report.html"
[ -f "$report" ] || fail "no report at $report"
grep -q "<h1>누벨로 기록 보고서</h1>" "$report" || fail "the report lacks its title"

# --- Closing on the start screen writes nothing --------------------------------------------
start_game
close_game
lines=$(wc -l <"$log")
[ "$lines" -eq 2 ] || fail "closing on the start screen wrote a row"

echo "desktop end-to-end: 1 passed, 0 failed"
