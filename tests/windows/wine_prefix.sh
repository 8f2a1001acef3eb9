#!/usr/bin/env bash
# Makes a wine prefix of our own at PREFIX, once: a later call finds it ready. Two calls at
# once wait for each other. Prints nothing on stdout.
#   tests/windows/wine_prefix.sh PREFIX
set -euo pipefail
prefix=$1
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
# A prefix is finished once wineboot has written its registry and the stamp after it.
[ -f "$prefix/.nubello-ready" ] && exit 0
rm -rf "$prefix"
started=$SECONDS
echo "wine_prefix.sh: making the wine prefix $prefix" >&2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# wineboot warns about a missing 32-bit rundll32 on a 64-bit-only wine; that is harmless.
wineboot --init >/dev/null 2>&1
wineserver -w
[ -f "$prefix/system.reg" ] || { echo "wine_prefix.sh: wineboot made no prefix at $prefix" >&2; exit 1; }
# Wine has no Korean font for its own dialogs (a message box): link Debian's Noto Sans CJK KR
# to their font, as Windows links its Korean face.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
  /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK KR' /f >/dev/null 2>&1
wineserver -w
touch "$prefix/.nubello-ready"
echo "wine_prefix.sh: wine prefix ready in $((SECONDS - started)) s" >&2
