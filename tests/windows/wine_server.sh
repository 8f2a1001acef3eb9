#!/usr/bin/env bash
# Starts or stops the wine server of a prefix of ours, so that the programs run in between
# start warm (about 0.1 s each instead of 2 s).
#   tests/windows/wine_server.sh start PREFIX   a server that stays up, with wine's own
#                                              background services started
#   tests/windows/wine_server.sh stop PREFIX    ends the server and every program in it
# A server keeps the X display ($DISPLAY) of its first program: start it where the programs
# will run.
set -euo pipefail
action=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$action" in
  start)
    wineserver -k 2>/dev/null || true
    wineserver -p
    # The first program of a server starts wine's services, which live as long as it does
    # and keep the first program's output open; started here, they hold nothing anyone
    # waits on.
    wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1
    ;;
  stop) wineserver -k 2>/dev/null || true ;;
  *) echo "usage: wine_server.sh start|stop PREFIX" >&2; exit 2 ;;
esac
