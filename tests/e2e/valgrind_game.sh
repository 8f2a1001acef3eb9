#!/usr/bin/env bash
# A whole game of 20 levels by the keyboard in the real program under valgrind's memcheck, in
# a real X server: the game ends on the total score screen and the window is closed. Passes
# when valgrind saw no memory error and no block definitely or indirectly lost (leaks inside
# system libraries are listed in valgrind-system.supp), and the log holds exactly one
# completed session of 80 answers. Not part of test.sh: it takes minutes.
# usage: xvfb-run -a -s "-screen 0 1920x1080x24" valgrind_game.sh PROGRAM CLOSE_TOOL
set -euo pipefail
program=$1
close_tool=$2
reports=$(mktemp -d)
# Under valgrind the process is valgrind's own, so the window's class is named explicitly.
# Each process writes its own report: the game's, and those of helpers forked by libraries.
launcher=(env SDL_VIDEO_X11_WMCLASS=nubello valgrind --tool=memcheck --leak-check=full
  --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect
  --track-origins=yes --num-callers=30
  --suppressions="$(cd "$(dirname "$0")" && pwd)/valgrind-system.supp"
  --log-file="$reports/memcheck.%p.txt")
window_wait=6000
source "$(dirname "$0")/game_window.sh"
trap 'rm -rf "$work" "$reports"' EXIT

completed_rows() {
  [ -f "$log" ] || { echo 0; return; }
  grep -c '^orbela_75_theory_of_mind,completed,' "$log" || true
}

start_game
xdotool key Return  # start screen → first question
# Return answers a question with its focused first answer, is ignored while the message
# counts down, and goes on from a level's score screen; pressed until the game has ended.
for _ in $(seq 1 3000); do
  [ "$(completed_rows)" -ge 1 ] && break
  xdotool key Return
  sleep 0.5
done
[ "$(completed_rows)" -eq 1 ] || fail "the game did not end with one completed row"
close_game

python3 - "$log" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.DictReader(f))
assert len(rows) == 1, rows
row = rows[0]
assert row["status"] == "completed", row
assert int(row["correct_actions"]) + int(row["wrong_actions"]) == 80, row
assert row["score"] == row["correct_actions"], row
PY

game_report="$reports/memcheck.$game_pid.txt"
[ -f "$game_report" ] || fail "no valgrind report of the game's process"
grep -E "ERROR SUMMARY|definitely lost|indirectly lost|still reachable|suppressed:|total heap usage" \
  "$game_report" || true
for report in "$reports"/memcheck.*.txt; do
  grep -q "ERROR SUMMARY: 0 errors" "$report" || { cat "$report" >&2; fail "valgrind reported errors"; }
done
echo "valgrind whole game: 80 answers, one completed row, no memory error, nothing lost"
