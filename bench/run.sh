#!/usr/bin/env bash
# Measures the desktop game against bare references (CPU share on each static screen,
# start-up to a drawn window, peak memory), the frame benchmark and, when it is built, the
# browser build's first load; prints medians and ratios, writes the raw numbers under
# build-bench/ and the chart to bench/cpu_share.png. On demand only, never in CI.
#   bench/run.sh [--all] [--rounds N] [--startup-runs N] [--total-rounds N] [--web-runs N]
#                (--all adds the total score screen: 80 answers a run; see measure.py -h)
#   bench/run.sh --self-test    the harness's own tests
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

ensure_packages "${DESKTOP_PACKAGES[@]}" libbenchmark-dev libx11-dev xvfb xdotool x11-utils \
  imagemagick gnuplot-nox
if [ -f build-web/site/index.html ]; then
  ensure_packages "${WEB_TEST_PACKAGES[@]}"
  prepare_web_tests
fi
./run.sh --build-only
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUBELLO_BENCH=ON -DNUBELLO_TESTS=OFF >&2
cmake --build build-bench --target nubello_bench bare_window wait_drawn >&2

if [ "${1:-}" = --self-test ]; then
  exec /usr/bin/python3 -m unittest discover -s bench -p '*_test.py' -v
fi
exec /usr/bin/python3 bench/measure.py "$@"
