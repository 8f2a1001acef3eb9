#!/usr/bin/env bash
# Builds and starts the game.
#   ./run.sh              install what is missing, build, start the desktop game
#   ./run.sh --build-only install what is missing and build, without starting
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

build_only=false
for argument in "$@"; do
  case "$argument" in
    --build-only) build_only=true ;;
    *) echo "usage: ./run.sh [--build-only]" >&2; exit 2 ;;
  esac
done

ensure_packages "${DESKTOP_PACKAGES[@]}"
build_desktop
$build_only || exec build/nubello
