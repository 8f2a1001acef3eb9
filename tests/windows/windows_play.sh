#!/usr/bin/env bash
# The Windows program end to end under wine on a real X server: nubello.exe from the zip,
# unpacked into a folder named "누벨로 게임", plays level 1 (three answers by keyboard, one by
# mouse), shows the level score, goes on to level 2 and leaves it with Esc, fills the screen
# with F11 and comes back; then its window is closed. The banner names Windows, the program
# ends with status 0, and the session log beside it holds the header and one "stopped" row of
# 12 columns, with CR LF line ends.
# usage: windows_play.sh ZIP CLOSE_TOOL WINE_PREFIX   (run under xvfb-run)
set -euo pipefail
zip=$1
close_tool=$2
prefix=$3
source "$(dirname "$0")/wine_game.sh"

# Presses the answer at row INDEX (0 to 3) with the mouse; the answers of a 1440 x 900
# screen stand at x 160..1280, y 328 + 139 * index, 115 high. Wine's X window is the
# program's client area.
click_answer() {
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --sync $((X + 720)) $((Y + 328 + 139 * $1 + 57)) click 1
}

feedback_pause() { sleep 4; }

start_game
grep -qx "현재 플랫폼: Windows" "$work/stdout.txt" ||
  fail "the banner does not name Windows: $(cat "$work/stdout.txt")"
[ "$(wc -l <"$work/stdout.txt")" -eq 5 ] || fail "the banner is not five lines"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 1440 ] && [ "$HEIGHT" -eq 900 ] || fail "the window is ${WIDTH}x$HEIGHT, not 1440x900"
# The title stands in ink on the start screen.
[ "$(colours_in 570 80 300 80)" -gt 1 ] || fail "no title on the start screen"
screenshot windows-start

xdotool key Return          # start screen → first question
sleep 1
screenshot windows-question
question=$(import -window "$window" -format '%#' info:)
xdotool key Return          # answer 1 with the focused first answer
sleep 0.5
screenshot windows-feedback
feedback_pause
xdotool key Down Return; feedback_pause        # answer 2 with the second answer
xdotool key Down Down Return; feedback_pause   # answer 3 with the third answer
click_answer 3; feedback_pause                 # answer 4 with the mouse
screenshot windows-level-score
[ "$(import -window "$window" -format '%#' info:)" != "$question" ] ||
  fail "the level score looks like the question"

xdotool key Return          # level score → level 2
sleep 1
xdotool key Escape          # Esc during a question: the session ends, the start screen shows
sleep 1

# F11 on the start screen: the window fills the 1920 x 1080 screen with the game scaled to
# fit it (1728 x 1080 from x 96), and F11 again gives the 1440 x 900 window back.
xdotool key F11
sleep 2
window=$(find_window)
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 1920 ] && [ "$HEIGHT" -eq 1080 ] || fail "F11 gave a ${WIDTH}x$HEIGHT window"
[ "$(colours_in 780 96 360 96)" -gt 1 ] || fail "no title where the full screen shows it"
[ "$(colours_in 0 0 90 1080)" -eq 1 ] || fail "the band left of the picture is not plain margin"
screenshot windows-full-screen
xdotool key F11
sleep 2
window=$(find_window)
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 1440 ] && [ "$HEIGHT" -eq 900 ] || fail "F11 again gave a ${WIDTH}x$HEIGHT window"
close_game

[ -f "$log" ] || fail "no session log at $log"
[ "$(wc -l <"$log")" -eq 2 ] || fail "expected the header and one row: $(cat -A "$log")"
/usr/bin/python3 - "$log" <<'PY'
import csv, sys
with open(sys.argv[1], "rb") as f:
    data = f.read()
assert data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b""), "line ends other than CR LF"
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    header, row = list(csv.reader(f, strict=True))
assert len(header) == 12 and len(row) == 12, (header, row)
record = dict(zip(header, row))
assert record["game"] == "orbela_75_theory_of_mind", record
assert record["status"] == "stopped", record
assert int(record["correct_actions"]) + int(record["wrong_actions"]) == 4, record
assert record["score"] == record["correct_actions"], record
PY
echo "Windows end-to-end: 1 passed, 0 failed"
