#!/usr/bin/env bash
# The Windows program when it cannot start (no usable video driver), under wine on a real X
# server: it prints its banner, says in one line on standard error why it failed, shows the
# same line in a message box captioned 누벨로, and once the box is closed exits non-zero.
# usage: startup_failure.sh ZIP CLOSE_TOOL WINE_PREFIX   (run under xvfb-run)
set -euo pipefail
zip=$1
close_tool=$2
prefix=$3
source "$(dirname "$0")/wine_game.sh"

game_env="SDL_VIDEODRIVER=no_such_driver"
start_game
screenshot windows-startup-failure
[ "$(wc -l <"$work/stdout.txt")" -eq 5 ] || fail "the banner is not five lines"
[ "$(wc -l <"$work/stderr.txt")" -eq 1 ] ||
  fail "expected one line on standard error, got: $(cat "$work/stderr.txt")"
grep -q "누벨로를 시작하지 못했습니다: .*no_such_driver" "$work/stderr.txt" ||
  fail "the line does not say what and why: $(cat "$work/stderr.txt")"
close_message_box_and_expect_failure "$window" "the game could not start"
echo "Windows startup failure: 1 passed, 0 failed"
