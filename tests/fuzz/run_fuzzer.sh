#!/usr/bin/env bash
# Runs one fuzz target for a fixed number of inputs from a fixed seed, as CTest's Fuzz.* tests
# do, starting from a fresh copy of its checked-in corpus so that what it finds never lands
# in the source tree. A failing input is kept in the scratch directory, which libFuzzer names.
# Usage: run_fuzzer.sh FUZZER CORPUS_DIR SCRATCH_DIR RUNS
set -euo pipefail
fuzzer=$1 corpus=$2 scratch=$3 runs=$4
rm -rf "$scratch"
mkdir -p "$scratch/corpus"
cp "$corpus"/* "$scratch/corpus/"
exec "$fuzzer" -seed=1 -runs="$runs" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$scratch/" "$scratch/corpus"
