#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests and end-to-end runs of
# the real program under Xvfb, all through CTest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

ensure_packages "${DESKTOP_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_desktop
cd build
ctest --output-on-failure --timeout 600 -j2
