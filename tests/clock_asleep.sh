#!/usr/bin/env bash
# Runs the elapsed-clock unit test in a time namespace whose boot clock is two hours ahead of
# the monotonic clock, as on a computer that has slept for two hours since it started: the
# clock the session duration rests on must be the one two hours ahead. Skipped (status 77)
# where the system allows no time namespace.
# usage: clock_asleep.sh UNIT_TEST_PROGRAM
set -uo pipefail
if ! unshare --time --boottime 7200 true 2>/dev/null; then
  echo "no time namespace on this system: skipped"
  exit 77
fi
NUBELLO_EXPECT_SLEPT_SECONDS=7200 SDL_VIDEODRIVER=dummy exec unshare --time --boottime 7200 \
  "$1" --gtest_filter=PlatformClock.ElapsedClockFollowsTheClockThatCountsSleep
