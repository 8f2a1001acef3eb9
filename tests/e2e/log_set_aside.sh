#!/usr/bin/env bash
# End to end on a real X server: with a file standing where the log folder belongs, the rows
# of a whole run cannot be written beside the program. At exit they go to the per-user folder,
# one line on standard error says where, and the exit status is not 0; the next run does the
# same, after the rows already there. Once the folder can be made, a run in which nobody plays
# moves them back into the log, in order, once. With the per-user folder unusable too, the
# one line says the rows are lost, and the status is not 0. The trial log beside the session
# log goes the same way, with a line of its own, each answer joined to its session's row.
# usage: log_set_aside.sh PROGRAM CLOSE_TOOL   (run under xvfb-run)
set -euo pipefail
program=$1
close_tool=$2
# Up to 30 s for the window: the machine may be busy with other builds.
window_wait=300
source "$(dirname "$0")/game_window.sh"
trial_log="${log%_sessions.csv}_trials.csv"
trial_fallback="${fallback%_sessions.csv}_trials.csv"

feedback_pause() { sleep 4; }
# One session: a new game, ANSWERS right-or-wrong answers with the focused first answer, then
# the window closed during the next question.
play_and_close() {
  start_game
  xdotool key Return
  sleep 0.5
  for _ in $(seq 1 "$1"); do
    xdotool key Return
    feedback_pause
  done
  close_game_with_status
}
# The status and answer count of each row of a log file.
rows_of() {
  python3 - "$1" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
assert rows[0][:2] == ["game", "status"], rows[0]
for row in rows[1:]:
    record = dict(zip(rows[0], row))
    print(record["status"], int(record["correct_actions"]) + int(record["wrong_actions"]))
PY
}
# For each session row of a session log, how many rows of the trial log join it by its start
# time; then the number of trial rows that join none.
answers_joined() {
  python3 - "$1" "$2" <<'PY'
import csv, sys
def read(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    return [dict(zip(rows[0], row)) for row in rows[1:]]
sessions, trials = read(sys.argv[1]), read(sys.argv[2])
starts = [s["started_at"] for s in sessions]
for start in starts:
    print(sum(1 for t in trials if t["session_started_at"] == start))
print("unjoined", sum(1 for t in trials if t["session_started_at"] not in starts))
PY
}
expect_set_aside_line() {
  [ "$(wc -l <"$work/stderr.txt")" -ge 1 ] || fail "nothing said on standard error"
  grep -qF "$fallback" "$work/stderr.txt" || fail "standard error does not say where the rows are: $(cat "$work/stderr.txt")"
  [ "$(grep -cF "$fallback" "$work/stderr.txt")" -eq 1 ] || fail "more than one line names the rows' place"
  [ "$(grep -cF "$trial_fallback" "$work/stderr.txt")" -eq 1 ] || fail "not one line names the answers' place: $(cat "$work/stderr.txt")"
}

echo "in the way" >"$work/session_logs"

# --- Two runs whose rows cannot be written beside the program --------------------------------
play_and_close 1
[ "$game_status" -ne 0 ] || fail "exit status 0 although the session's row could not be written"
expect_set_aside_line
[ -f "$fallback" ] || fail "no rows at $fallback"
[ "$(rows_of "$fallback")" = "stopped 1" ] || fail "set aside: $(rows_of "$fallback")"
[ "$(answers_joined "$fallback" "$trial_fallback")" = "$(printf '1\nunjoined 0')" ] ||
  fail "answers set aside: $(answers_joined "$fallback" "$trial_fallback")"
cp "$work/stderr.txt" "$work/first_stderr.txt"

play_and_close 2
[ "$game_status" -ne 0 ] || fail "exit status 0 on the second run"
expect_set_aside_line
[ "$(rows_of "$fallback")" = "$(printf 'stopped 1\nstopped 2')" ] || fail "set aside: $(rows_of "$fallback")"
[ "$(answers_joined "$fallback" "$trial_fallback")" = "$(printf '1\n2\nunjoined 0')" ] ||
  fail "answers set aside: $(answers_joined "$fallback" "$trial_fallback")"

# --- The folder is usable again: a run without playing takes them back ---------------------
rm "$work/session_logs"
start_game
close_game
[ ! -s "$work/stderr.txt" ] || fail "a good run said: $(cat "$work/stderr.txt")"
[ -f "$log" ] || fail "the rows were not moved back to $log"
[ "$(rows_of "$log")" = "$(printf 'stopped 1\nstopped 2')" ] || fail "log: $(rows_of "$log")"
[ ! -e "$fallback" ] || fail "the per-user copy is still there after the rows were moved back"
[ "$(answers_joined "$log" "$trial_log")" = "$(printf '1\n2\nunjoined 0')" ] ||
  fail "answers moved back: $(answers_joined "$log" "$trial_log")"
[ ! -e "$trial_fallback" ] || fail "the per-user copy of the answers is still there"

start_game
close_game
[ "$(rows_of "$log")" = "$(printf 'stopped 1\nstopped 2')" ] || fail "moved back twice: $(rows_of "$log")"
[ "$(answers_joined "$log" "$trial_log")" = "$(printf '1\n2\nunjoined 0')" ] ||
  fail "answers moved back twice: $(answers_joined "$log" "$trial_log")"

# --- Neither folder usable: the rows are lost, and the line says so ------------------------
mv "$log" "$work/kept.csv"
mv "$trial_log" "$work/kept_trials.csv"
rm -r "$work/session_logs"
echo "in the way" >"$work/session_logs"
rm -rf "$XDG_DATA_HOME"
echo "in the way too" >"$XDG_DATA_HOME"
play_and_close 1
[ "$game_status" -ne 0 ] || fail "exit status 0 although the row was lost"
grep -q "잃었습니다" "$work/stderr.txt" || fail "the line does not say the rows are lost: $(cat "$work/stderr.txt")"

echo "log set aside end-to-end: 1 passed, 0 failed"
echo "first run said: $(cat "$work/first_stderr.txt")"
