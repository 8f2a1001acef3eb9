#!/usr/bin/env bash
# Builds and runs the frame benchmark, then prints each screen's median frame time as a
# ratio to the bare clear-and-present frame measured in the same run.
#   bench/frames.sh [extra Google Benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
ensure_packages "${DESKTOP_PACKAGES[@]}" libbenchmark-dev
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUBELLO_BENCH=ON -DNUBELLO_TESTS=OFF >&2
cmake --build build-bench --target nubello_bench >&2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
build-bench/nubello_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
  --benchmark_format=json "$@" >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
medians = {r["run_name"]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
unit = next(r["time_unit"] for r in runs)
bare = medians.pop("BM_BareClearAndPresent")
print(f"{'frame':<26}{'median':>12}  ratio to bare")
print(f"{'bare clear + present':<26}{bare:>10.1f}{unit:>2}  1.00")
for name, value in medians.items():
    print(f"{name[3:]:<26}{value:>10.1f}{unit:>2}  {value / bare:.2f}")
PY
