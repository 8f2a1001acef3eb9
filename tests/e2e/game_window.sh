# Sourced by the end-to-end scripts: starts the real program from a scratch folder in the X
# server of $DISPLAY, finds its window, and closes it the way a window manager does.
# Before sourcing, set `program` and `close_tool`; `launcher` may name a command (an array)
# to run the program under, for example valgrind. Sets `work`, `log`, `game_pid`, `window`,
# and `fallback`, where the program sets aside log rows it cannot write beside itself (the
# per-user folder lies in the scratch folder too, so a run never touches the real home).

work=$(mktemp -d)
game_pid=""
game_running=0
# A failed check leaves the program running: it goes with the scratch folder, so that no game
# outlives its test and keeps a core busy.
stop_game() { [ "$game_running" -eq 0 ] || kill -9 "$game_pid" 2>/dev/null || true; }
trap 'stop_game; rm -rf "$work"' EXIT
cp "$program" "$work/nubello"
log="$work/session_logs/orbela_75_theory_of_mind_sessions.csv"
export XDG_DATA_HOME="$work/data"
fallback="$XDG_DATA_HOME/nubello/session_logs/orbela_75_theory_of_mind_sessions.csv"
[ -n "${launcher+set}" ] || launcher=()

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts the program and waits (up to `window_wait` tenths of a second, default 300, as a
# loaded machine may take many seconds to start it) for its window captioned 누벨로, then
# gives it the keyboard focus. A program that ends first, or a window that never comes, fails
# the test with what the program said and what the X server holds.
start_game() {
  "${launcher[@]}" "$work/nubello" >"$work/stdout.txt" 2>"$work/stderr.txt" &
  game_pid=$!
  game_running=1
  window=""
  local info=""
  for _ in $(seq 1 "${window_wait:-300}"); do
    window=$(xdotool search --class nubello 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && info=$(xwininfo -id "$window" 2>/dev/null || true)
    [[ "$info" == *'"누벨로"'* ]] && break
    if ! kill -0 "$game_pid" 2>/dev/null; then
      local status=0
      wait "$game_pid" || status=$?
      game_running=0
      fail "the program ended with status $status before its window appeared: $(cat "$work/stderr.txt")"
    fi
    sleep 0.1
  done
  [[ "$info" == *'"누벨로"'* ]] ||
    fail "no window captioned 누벨로 appeared; the X server holds: $(xwininfo -root -children 2>&1 |
      grep -E '^ +0x|children' | tr -s ' \n' ' '); the program said: $(cat "$work/stderr.txt")"
  sleep 0.5
  xdotool windowfocus "$window"
  sleep 0.2
}

# Puts the pointer on the answer at row INDEX (0 to 3) of the window; the answers of a
# 1440 x 900 screen stand at x 160..1280, y 328 + 139 * index, 115 high. The X server keeps
# the pointer where the last game left it, and a synced move would wait for a motion that
# never comes when the pointer is there already.
pointer_on_answer() {
  local X Y WIDTH HEIGHT SCREEN WINDOW x y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  x=$((X + 720))
  y=$((Y + 328 + 139 * $1 + 57))
  eval "$(xdotool getmouselocation --shell)"
  [ "$X $Y" = "$x $y" ] || xdotool mousemove --sync "$x" "$y"
}

# Closes the window and waits for the program; sets `game_status` to its exit status.
close_game_with_status() {
  "$close_tool" "$window"
  game_status=0
  wait "$game_pid" || game_status=$?
  game_running=0
}

# Closes the window and checks that the program ended with status 0.
close_game() {
  close_game_with_status
  [ "$game_status" -eq 0 ] || fail "the program ended with status $game_status: $(cat "$work/stderr.txt")"
}
