#!/usr/bin/env bash
# Runs a Windows program under wine in a prefix of our own; the Windows tests' emulator.
#   tests/windows/wine.sh PREFIX PROGRAM [ARGUMENT...]
# The prefix must exist (tests/windows/wine_prefix.sh makes it). Wine's own messages stay
# off, and wine does not offer to install .NET or a browser engine.
set -euo pipefail
prefix=$1
shift
if [ ! -f "$prefix/.nubello-ready" ]; then
  echo "wine.sh: no wine prefix at $prefix (./test.sh makes it: tests/windows/wine_prefix.sh)" >&2
  exit 2
fi
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
