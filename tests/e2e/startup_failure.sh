#!/usr/bin/env bash
# The real program without a usable display: it prints its banner, then one line on
# standard error saying what failed, and exits with a non-zero status.
# usage: startup_failure.sh PROGRAM
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SDL_VIDEODRIVER=no_such_driver "$1" >"$work/out" 2>"$work/err"
status=$?
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$status" -ne 0 ] || fail "exit status 0 although the window could not be opened"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "expected one line on standard error, got: $(cat "$work/err")"
grep -q "no_such_driver" "$work/err" || fail "the message does not say why: $(cat "$work/err")"
[ "$(wc -l <"$work/out")" -eq 5 ] || fail "the banner is not five lines"
echo "startup failure: 1 passed, 0 failed"
