# Sourced by the Windows end-to-end scripts: unpacks the zip into a folder named "누벨로 게임"
# (Korean, with a space, as a player's desktop folder may be), starts nubello.exe there under
# wine in the X server of $DISPLAY, finds its window, and closes it the way a window manager
# does. Before sourcing set `zip`, `close_tool` and `prefix` (the wine prefix, made here when
# missing; the end-to-end tests share it and run one at a time). Sets `work`, `game_dir`,
# `log`, `game_pid`, `window`.

fail() { echo "FAIL: $*" >&2; exit 1; }

"$(dirname "${BASH_SOURCE[0]}")/wine_prefix.sh" "$prefix" || fail "cannot make the wine prefix $prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A wine server keeps the X display of the first program it serves: this test starts one of
# its own for its X server (ending any left over), and keeps it up between its programs.
"$(dirname "${BASH_SOURCE[0]}")/wine_server.sh" start "$prefix"
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
game_dir="$work/누벨로 게임"
log="$game_dir/session_logs/orbela_75_theory_of_mind_sessions.csv"
mkdir -p "$game_dir"
/usr/bin/python3 -m zipfile -e "$zip" "$game_dir" || fail "cannot unpack $zip"
[ -f "$game_dir/nubello.exe" ] || fail "the zip holds no nubello.exe"

# The window captioned exactly 누벨로, the game's own or its message box.
find_window() { xdotool search --name '^누벨로$' 2>/dev/null | head -n 1 || true; }

# Starts the program from its folder (with `game_env` in its environment, if set) and waits
# up to `window_wait` tenths of a second (default 300: a cold wine is slow) for its window.
start_game() {
  (cd "$game_dir" && exec env ${game_env:-} wine ./nubello.exe >"$work/stdout.txt" 2>"$work/stderr.txt") &
  game_pid=$!
  window=""
  for _ in $(seq 1 "${window_wait:-300}"); do
    window=$(find_window)
    [ -n "$window" ] && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window captioned 누벨로 appeared: $(cat "$work/stderr.txt")"
  sleep 1
  xdotool windowfocus "$window"
  sleep 0.3
}

# Saves the window's picture as NAME.png in $NUBELLO_SCREENSHOT_DIR, when that is set.
screenshot() {
  [ -n "${NUBELLO_SCREENSHOT_DIR:-}" ] || return 0
  mkdir -p "$NUBELLO_SCREENSHOT_DIR"
  import -window "$window" "$NUBELLO_SCREENSHOT_DIR/$1.png"
}

# How many colours the window shows in the rectangle W x H at X, Y of its client area.
colours_in() {
  import -window "$window" -crop "$3x$4+$1+$2" +repage -format '%k' info:
}

# Closes the window and checks that the program ended with status 0.
close_game() {
  "$close_tool" "$window"
  local status=0
  wait "$game_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/stderr.txt")"
}

# The program waits on its message box (window BOX) until the player presses the box's button
# (Return), and only then ends, with a non-zero status since `why`.
close_message_box_and_expect_failure() {
  local box=$1 why=$2
  kill -0 "$game_pid" 2>/dev/null || fail "the program ended without waiting for the message box"
  xdotool windowfocus "$box"
  xdotool key Return
  local status=0
  wait "$game_pid" || status=$?
  [ "$status" -ne 0 ] || fail "exit status 0 although $why"
}
