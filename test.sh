#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests, end-to-end runs of the
# real program under Xvfb, and the browser build through its page in headless Chromium, all
# through CTest (the browser tests are registered once build-web/site is built).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

ensure_packages "${DESKTOP_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
# A failed browser build fails the run, after the desktop tests have run and reported; its
# stale site goes, so no browser test runs against an old build.
web_status=0
if ! build_web; then
  web_status=1
  rm -rf build-web/site
  echo "test.sh: the browser build failed (above); the browser tests are skipped and the run fails" >&2
fi
prepare_web_tests
build_desktop
cd build
ctest_status=0
ctest --output-on-failure --timeout 600 -j2 || ctest_status=$?
[ "$ctest_status" -ne 0 ] && exit "$ctest_status"
exit "$web_status"
