#!/usr/bin/env bash
# Builds and runs the record benchmark (a trial log of 1,000,000 rows by default: 12,500
# sessions of 80 answers), then prints each median beside a bare read of the trial log's bytes
# measured in the same run.
#   bench/record.sh [--rows N] [extra Google Benchmark flags]
#   --rows N   the trial log's rows, a positive multiple of 80 up to 80,000,000
set -euo pipefail
cd "$(dirname "$0")/.."

rows=1000000
flags=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rows)
      if [ $# -lt 2 ]; then echo "record.sh: --rows needs a number of rows" >&2; exit 2; fi
      rows=$2
      shift 2 ;;
    --rows=*) rows=${1#--rows=}; shift ;;
    *) flags+=("$1"); shift ;;
  esac
done
if ! [[ $rows =~ ^[1-9][0-9]{0,7}$ ]] || ((rows % 80 != 0 || rows > 80000000)); then
  echo "record.sh: --rows must be a positive multiple of 80 up to 80,000,000, not \"$rows\"" >&2
  exit 2
fi

source scripts/setup.sh
ensure_packages "${DESKTOP_PACKAGES[@]}" libbenchmark-dev
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUBELLO_BENCH=ON -DNUBELLO_TESTS=OFF >&2
cmake --build build-bench --target nubello_record_bench >&2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
NUBELLO_RECORD_ROWS=$rows build-bench/nubello_record_bench --benchmark_repetitions=9 \
  --benchmark_report_aggregates_only=true --benchmark_format=json "${flags[@]}" >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
medians = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}
spread = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "stddev"}
bare = medians.pop("BM_ReadTrialLogBytes")
print(f"trial log: {bare.get('MB', 0):.1f} MB, {bare.get('rows', 0):,.0f} rows")
print(f"{'what':<28}{'median':>10}{'stddev':>10}  ratio to reading the bytes")
print(f"{'read the bytes only':<28}{bare['real_time']:>8.1f}ms{spread['BM_ReadTrialLogBytes']['real_time']:>8.1f}ms  1.0")
for name, run in medians.items():
    print(f"{name[3:]:<28}{run['real_time']:>8.1f}ms{spread[name]['real_time']:>8.1f}ms  "
          f"{run['real_time'] / bare['real_time']:.1f}")
PY
