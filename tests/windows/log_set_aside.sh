#!/usr/bin/env bash
# Log rows the folder beside the Windows program cannot take, under wine on a real X server:
# with a file standing where the log folder belongs, the row of a session goes at exit to the
# per-user folder (here an application data folder whose name is Korean and holds a space),
# a line on standard error and a message box captioned 누벨로 say where, and once the box
# is closed the program exits non-zero. When the folder can be made again, the next start
# moves the row back into the log beside the program, once, and says nothing.
# usage: log_set_aside.sh ZIP CLOSE_TOOL WINE_PREFIX   (run under xvfb-run)
set -euo pipefail
zip=$1
close_tool=$2
prefix=$3
source "$(dirname "$0")/wine_game.sh"

readonly SHELL_FOLDERS='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
readonly APP_DATA='C:\users\Public\누벨로 사용자\AppData'
app_data_dir="$prefix/drive_c/users/Public/누벨로 사용자/AppData"
fallback="$app_data_dir/nubello/session_logs/orbela_75_theory_of_mind_sessions.csv"
# The user's application data folder goes back to wine's own whatever happens.
trap 'wine reg delete "$SHELL_FOLDERS" /v AppData /f >/dev/null 2>&1 || true
      rm -rf "$prefix/drive_c/users/Public/누벨로 사용자"
      wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
wine reg add "$SHELL_FOLDERS" /v AppData /t REG_EXPAND_SZ /d "$APP_DATA" /f >/dev/null 2>&1 ||
  fail "cannot move the application data folder"

# The status and answer count of each row of a log file.
rows_of() {
  /usr/bin/python3 - "$1" <<'PY'
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
assert len(rows[0]) == 12 and rows[0][:2] == ["game", "status"], rows[0]
for row in rows[1:]:
    record = dict(zip(rows[0], row))
    print(record["status"], int(record["correct_actions"]) + int(record["wrong_actions"]))
PY
}

# --- A session whose row cannot be written beside the program -------------------------------
echo "in the way" >"$game_dir/session_logs"
start_game
xdotool key Return          # start screen → first question
sleep 1
xdotool key Return          # one answer with the focused first answer
sleep 4
"$close_tool" "$window"

# The game's window goes; a message box captioned 누벨로 stays until the player closes it.
box=""
for _ in $(seq 1 300); do
  box=$(find_window)
  [ -n "$box" ] && [ "$box" != "$window" ] && break
  box=""
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$box" ] || fail "no message box after the window was closed: $(cat "$work/stderr.txt")"
window=$box
sleep 1
screenshot windows-log-set-aside
# The line that says where the row went, once (the game said during play that it could not
# write, too); it names both folders in full.
readonly ASIDE='C:\users\Public\누벨로 사용자\AppData\nubello\session_logs\orbela_75_theory_of_mind_sessions.csv'
aside_line=$(grep -F "$ASIDE" "$work/stderr.txt" || true)
[ "$(grep -cF "$ASIDE" "$work/stderr.txt")" -eq 1 ] ||
  fail "no one line says where the row is: $(cat "$work/stderr.txt")"
[[ "$aside_line" == *'누벨로 게임\session_logs\orbela_75_theory_of_mind_sessions.csv'* ]] ||
  fail "the line does not name the log beside the program: $aside_line"
[ -f "$fallback" ] || fail "no row set aside at $fallback"
[ "$(rows_of "$fallback")" = "stopped 1" ] || fail "set aside: $(rows_of "$fallback")"
close_message_box_and_expect_failure "$box" "the row could not be written beside the program"

# --- The folder is usable again: a start without playing moves the row back -----------------
rm "$game_dir/session_logs"
start_game
close_game
[ ! -s "$work/stderr.txt" ] || fail "a good run said: $(cat "$work/stderr.txt")"
[ -f "$log" ] || fail "the row was not moved back to $log"
[ "$(rows_of "$log")" = "stopped 1" ] || fail "log: $(rows_of "$log")"
[ ! -e "$fallback" ] || fail "the per-user copy is still there after the row was moved back"
/usr/bin/python3 - "$log" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
assert data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b""), "line ends other than CR LF"
PY
echo "Windows log set aside: 1 passed, 0 failed"
