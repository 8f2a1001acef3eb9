#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests, end-to-end runs of the
# real program under Xvfb, the browser build through its page in headless Chromium, and the
# Windows build's unit tests and program under wine, all through CTest (the browser tests
# are registered once build-web/site is built).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

ensure_packages "${DESKTOP_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}" \
  "${WINDOWS_TEST_PACKAGES[@]}"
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
# The unit tests again, built by clang with AddressSanitizer and UndefinedBehaviorSanitizer in
# their own tree (the end-to-end runs excluded), together with the libFuzzer targets, each run
# for a fixed number of inputs. They run first and a failure is kept, so that the main tree's
# summary stays the last thing printed. A tree configured with another compiler (or without
# the fuzzers) is made afresh.
asan_status=0
if [ ! -f build-asan/build.ninja ] ||
   ! grep -qxF "CMAKE_CXX_COMPILER:FILEPATH=$(command -v clang++)" build-asan/CMakeCache.txt ||
   ! grep -qxF "NUBELLO_FUZZ:BOOL=ON" build-asan/CMakeCache.txt; then
  rm -rf build-asan
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNUBELLO_SANITIZE=ON -DNUBELLO_FUZZ=ON >&2
fi
if cmake --build build-asan >&2; then
  (cd build-asan && ctest --output-on-failure --timeout 900 -j2 -E 'DesktopEndToEnd|DesktopStartup|Browser') ||
    asan_status=$?
else
  asan_status=1
fi
if [ "$asan_status" -ne 0 ]; then
  echo "test.sh: the unit tests under the sanitizers failed (above); the run fails" >&2
fi
# The Windows build, cross-compiled with MinGW-w64: its unit tests and the program from its
# zip under wine, in a wine prefix of the tree's own (made once), whose server stays up for
# the whole run so that each test program starts warm.
windows_status=0
windows_started=$SECONDS
if build_windows all; then
  wine_prefix=$PWD/build-win/wine-prefix
  if tests/windows/wine_prefix.sh "$wine_prefix"; then
    tests/windows/wine_server.sh start "$wine_prefix"
    (cd build-win && ctest --output-on-failure --timeout 900 -j2) || windows_status=$?
    tests/windows/wine_server.sh stop "$wine_prefix"
  else
    windows_status=1
  fi
else
  windows_status=1
fi
echo "test.sh: the Windows build and its tests under wine took $((SECONDS - windows_started)) s" >&2
if [ "$windows_status" -ne 0 ]; then
  echo "test.sh: the Windows build or its tests under wine failed (above); the run fails" >&2
fi
cd build
ctest_status=0
ctest --output-on-failure --timeout 600 -j2 || ctest_status=$?
[ "$ctest_status" -ne 0 ] && exit "$ctest_status"
[ "$asan_status" -ne 0 ] && exit "$asan_status"
[ "$windows_status" -ne 0 ] && exit "$windows_status"
exit "$web_status"
