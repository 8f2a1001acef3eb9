#!/usr/bin/env bash
# Builds and starts the game.
#   ./run.sh                  install what is missing, build the game (not the tests), start it
#   ./run.sh --build-only     install what is missing and build the game, without starting
#   ./run.sh web              build the browser build into build-web/site and serve it on
#                             http://127.0.0.1:8000/ (this machine only), compressed
#   ./run.sh web --build-only build the browser build without serving it
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

build_only=false
web=false
for argument in "$@"; do
  case "$argument" in
    --build-only) build_only=true ;;
    web) web=true ;;
    *) echo "usage: ./run.sh [web] [--build-only]" >&2; exit 2 ;;
  esac
done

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
