#!/usr/bin/env bash
# The installed-family step of the Windows font chain, under wine on a real X server: with a
# font installed as "Malgun Gothic" (a small subset of Noto Sans CJK KR renamed so, its file
# in the Windows Fonts folder and its entry in the registry's font table) the game opens that
# file; with no such font it uses its built-in face. Either way the start screen shows the
# title. The font is removed again whatever happens.
# usage: installed_font.sh ZIP CLOSE_TOOL WINE_PREFIX NOTO_COLLECTION   (run under xvfb-run)
set -euo pipefail
zip=$1
close_tool=$2
prefix=$3
collection=$4
source "$(dirname "$0")/wine_game.sh"

readonly FONT_TABLE='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
readonly ENTRY='Malgun Gothic (TrueType)'
readonly FIXTURE_NAME=nubello-malgun-fixture.ttf
fonts_dir="$prefix/drive_c/windows/Fonts"

# The fixture: the Korean face of the collection cut down to the start screen's letters,
# with every family name changed to "Malgun Gothic".
fixture="$work/$FIXTURE_NAME"
/usr/bin/python3 -m fontTools.subset "$collection" --font-number=1 \
  --text=" 누벨로짧은이야기를읽고그사람의마음을헤아려보세요.화면눌러시작하세요I:게임안내" \
  --output-file="$work/subset.ttf" || fail "cannot subset $collection"
/usr/bin/python3 - "$work/subset.ttf" "$fixture" <<'PY' || fail "cannot rename the fixture"
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
for record in font["name"].names:
    if record.nameID in (1, 4, 16):
        record.string = "Malgun Gothic"
    elif record.nameID == 6:
        record.string = "MalgunGothic"
font.save(sys.argv[2])
PY

remove_font() {
  wine reg delete "$FONT_TABLE" /v "$ENTRY" /f >/dev/null 2>&1 || true
  rm -f "$fonts_dir/$FIXTURE_NAME"
}
trap 'remove_font; wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

# The font files the running game holds open (SDL_ttf keeps a font's file open while the
# font lives; the built-in face is read from memory).
open_fonts() {
  ls -l "/proc/$game_pid/fd" 2>/dev/null | grep -oiE '[^/]+\.(ttf|ttc|otf)$' | sort -u || true
}

# Starts the game, checks the title and which font file it holds, and closes it.
check_game() {
  local expected_font=$1 shot=$2
  start_game
  [ "$(colours_in 570 80 300 80)" -gt 1 ] || fail "no title on the start screen ($shot)"
  screenshot "$shot"
  local fonts
  fonts=$(open_fonts)
  [ "$fonts" == "$expected_font" ] ||
    fail "the game holds the font files '${fonts}', expected '${expected_font}' ($shot)"
  close_game
}

# --- Installed as Malgun Gothic: the chain's second step finds it through the registry ---
remove_font
cp "$fixture" "$fonts_dir/$FIXTURE_NAME"
wine reg add "$FONT_TABLE" /v "$ENTRY" /t REG_SZ /d "$FIXTURE_NAME" /f >/dev/null ||
  fail "cannot add the registry entry"
check_game "$FIXTURE_NAME" windows-installed-font

# --- Not installed: the built-in face ------------------------------------------------------
remove_font
check_game "" windows-builtin-font

echo "Windows installed font: 1 passed, 0 failed"
