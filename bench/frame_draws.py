"""The frame benchmark (bench/frame_bench.cpp under SDL's dummy driver): one frame of each
screen against a bare clear and present."""
from __future__ import annotations

import json
import os
import subprocess

from common import Recorder, say

# The frame benchmark's screens: benchmark name, label.
FRAME_SCREENS = (
    ("BM_StartScreen", "start screen"),
    ("BM_Question", "question waiting"),
    ("BM_QuestionWithFeedback", "question with message"),
    ("BM_LevelScore", "level score"),
    ("BM_TotalScore", "total score"),
    ("BM_Guide", "guide"),
)
BARE_FRAME = "BM_BareClearAndPresent"


def measure_frames(args, recorder: Recorder) -> None:
    say("frame benchmark (SDL dummy driver)")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    result = subprocess.run(
        [str(args.build_bench / "nubello_bench"), "--benchmark_repetitions=9",
         "--benchmark_report_aggregates_only=false", "--benchmark_format=json"],
        env=env, capture_output=True, text=True)
    if result.returncode != 0:
        recorder.failures.append(f"frame benchmark failed: {result.stderr.strip()[-300:]}")
        return
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[entry["time_unit"]]
        name = entry["run_name"]
        recorder.add(f"frame:{name}", "bench", entry.get("repetition_index", 0),
                     entry["real_time"] * scale, "us")


