#!/usr/bin/env bash
# Builds and starts the game.
#   ./run.sh                  install what is missing, build the game (not the tests), start it
#   ./run.sh --build-only     install what is missing and build the game, without starting
#   ./run.sh web              build the browser build into build-web/site and serve it on
#                             http://127.0.0.1:8000/ (this machine only), compressed
#   ./run.sh web --build-only build the browser build without serving it
#   ./run.sh windows          build the Windows program and its zip
#                             (build-win/nubello-windows-x64.zip) and start it under wine,
#                             when wine is installed
#   ./run.sh windows --build-only  build the Windows program and its zip only
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

build_only=false
web=false
windows=false
for argument in "$@"; do
  case "$argument" in
    --build-only) build_only=true ;;
    web) web=true ;;
    windows) windows=true ;;
    *) echo "usage: ./run.sh [web|windows] [--build-only]" >&2; exit 2 ;;
  esac
done

if $windows; then
  build_windows
  echo "누벨로 for Windows: build-win/nubello-windows-x64.zip" >&2
  $build_only && exit 0
  if ! command -v wine >/dev/null; then
    echo "wine is not installed: copy the zip to a Windows computer, unzip it, and double-click nubello.exe" >&2
    exit 0
  fi
  # Our own wine prefix, so that the machine's ~/.wine stays untouched; the program runs
  # from the zip's unpacked files in build-win/package.
  tests/windows/wine_prefix.sh "$PWD/build-win/wine-prefix"
  cd build-win/package
  exec "$OLDPWD/tests/windows/wine.sh" "$OLDPWD/build-win/wine-prefix" ./nubello.exe
fi

if $web; then
  build_web
  $build_only && exit 0
  echo "누벨로: http://127.0.0.1:8000/ (Ctrl+C to stop)" >&2
  exec web/site/serve.sh build-web/site 8000
fi

ensure_packages "${DESKTOP_PACKAGES[@]}"
# The game and what it needs, nothing more: the tests are ./test.sh's.
build_desktop nubello
$build_only || exec build/nubello
