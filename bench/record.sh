#!/usr/bin/env bash
# Builds and runs the record benchmark (ten years of daily play: 300,000 trial rows), then
# prints each median beside a bare read of the trial log's bytes measured in the same run.
#   bench/record.sh [extra Google Benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
ensure_packages "${DESKTOP_PACKAGES[@]}" libbenchmark-dev
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUBELLO_BENCH=ON -DNUBELLO_TESTS=OFF >&2
cmake --build build-bench --target nubello_record_bench >&2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
build-bench/nubello_record_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
  --benchmark_format=json "$@" >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
medians = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}
spread = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "stddev"}
bare = medians.pop("BM_ReadTrialLogBytes")
print(f"trial log: {bare.get('MB', 0):.1f} MB, 300,000 rows")
print(f"{'what':<28}{'median':>10}{'stddev':>10}  ratio to reading the bytes")
print(f"{'read the bytes only':<28}{bare['real_time']:>8.1f}ms{spread['BM_ReadTrialLogBytes']['real_time']:>8.1f}ms  1.0")
for name, run in medians.items():
    print(f"{name[3:]:<28}{run['real_time']:>8.1f}ms{spread[name]['real_time']:>8.1f}ms  "
          f"{run['real_time'] / bare['real_time']:.1f}")
PY
