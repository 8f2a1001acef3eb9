#!/usr/bin/python3
"""Measures the desktop game against bare references in one Xvfb, alternating runs.

CPU share of the game's process on each static screen against a bare 60 fps window, start-up
to a drawn window, and peak resident memory; adds the frame benchmark's ratios and, when the
browser build exists, its first load. Prints a table of medians and ratios and writes the raw
numbers, the summary and the chart's data under the output folder. bench/run.sh calls it.

The work is shared among the modules beside this file: common (folders, /proc, the raw
numbers), results (medians, ratios and tables), targets (what each measure is judged
against), xdisplay (the Xvfb and its programs), desktop, frame_draws and web (the measures).
"""
from __future__ import annotations

import argparse
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
# pylint: disable=wrong-import-position
from common import BENCH_DIR, SOURCE_DIR, Recorder, say  # noqa: E402
from desktop import BARE_CLASS, GAME_CLASS, SCREENS, measure_desktop, write_chart  # noqa: E402
from frame_draws import BARE_FRAME, FRAME_SCREENS, measure_frames  # noqa: E402
from results import Row, format_markdown, format_table, write_summary_csv  # noqa: E402
from targets import target_for  # noqa: E402
from web import WEB_IDLE_SCREENS, measure_web  # noqa: E402
from xdisplay import XVFB_SCREEN, Display, Program, start_xvfb  # noqa: E402


def judged(measure: str, unit: str, game: list[float], reference: list[float],
           note: str = "") -> Row:
    """A row judged against its target in bench/targets.py; a budget stands in for the
    reference."""
    target = target_for(measure)
    if target.budget is not None:
        reference = [target.budget]
    return Row(measure, unit, game, reference, target.ratio,
               reference_label=target.reference_label, note=note)


def build_rows(recorder: Recorder, screens: list[str], web_note: str) -> list[Row]:
    rows = []
    labels = dict(SCREENS)
    for screen in screens:
        rows.append(judged(f"CPU share: {labels[screen]}", "%",
                           recorder.values(f"cpu:{screen}", "game"),
                           recorder.values(f"cpu:{screen}", "bare")))
    rows.append(judged("start-up to drawn window", "ms", recorder.values("startup", "game"),
                       recorder.values("startup", "bare")))
    rows.append(judged("peak resident memory", "MiB", recorder.values("memory", "game"),
                       recorder.values("memory", "bare")))
    bare_frame = recorder.values(f"frame:{BARE_FRAME}", "bench")
    for name, label in FRAME_SCREENS:
        rows.append(judged(f"frame draw: {label}", "us",
                           recorder.values(f"frame:{name}", "bench"), bare_frame))

    def page_row(measure: str, unit: str, key: str, files_key: str = "") -> Row:
        values = recorder.values(key, "page")
        if not values and files_key:
            values = recorder.values(files_key, "files")
        return judged(measure, unit, values, [],
                      note=web_note if not recorder.values(key, "page") else "")

    rows.append(page_row("browser first load", "MB", "web:bytes", "web:bytes"))
    rows.append(page_row("browser first visit, all bytes sent", "MB", "web:wire_bytes"))
    rows.append(page_row("browser first state", "ms", "web:first_state"))
    for screen, label in WEB_IDLE_SCREENS:
        if recorder.values(f"web:busy:{screen}", "page") or web_note:
            rows.append(page_row(f"browser main thread busy: {label}", "%", f"web:busy:{screen}"))
    return rows


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", type=Path, default=SOURCE_DIR / "build/nubello")
    parser.add_argument("--build-bench", type=Path, default=SOURCE_DIR / "build-bench")
    parser.add_argument("--out", type=Path, default=None, help="default: the bench build folder")
    parser.add_argument("--chart", type=Path, default=BENCH_DIR / "cpu_share.png")
    parser.add_argument("--web-site", type=Path, default=SOURCE_DIR / "build-web/site")
    parser.add_argument("--rounds", type=int, default=5, help="runs of each static screen")
    parser.add_argument("--startup-runs", type=int, default=9)
    parser.add_argument("--web-runs", type=int, default=5)
    parser.add_argument("--web-idle-runs", type=int, default=3,
                        help="runs of each still browser screen (0 leaves them out)")
    parser.add_argument("--all", action="store_true",
                        help="also the total score screen (80 answers a run, about 4 minutes)")
    parser.add_argument("--total-rounds", type=int, default=3)
    args = parser.parse_args()
    args.out = args.out or args.build_bench
    args.out.mkdir(parents=True, exist_ok=True)
    screens = [key for key, _ in SCREENS if key != "total" or args.all]

    load_before = Path("/proc/loadavg").read_text().split()[:3]
    started = time.strftime("%Y-%m-%d %H:%M:%S %z")
    recorder = Recorder()
    with tempfile.TemporaryDirectory(prefix="nubello-bench-") as work:
        work_dir = Path(work)
        # Copies, so that the game's session log goes to the scratch folder, not build/.
        game = Program(Path(shutil.copy2(args.game, work_dir / GAME_CLASS)), GAME_CLASS)
        bare = Program(Path(shutil.copy2(args.build_bench / "bare_window", work_dir / BARE_CLASS)),
                       BARE_CLASS)
        server, display_name = start_xvfb()
        say(f"Xvfb {display_name} ({XVFB_SCREEN}), one server for the whole run")
        try:
            display = Display(display_name, args.build_bench / "wait_drawn", work_dir)
            measure_desktop(args, recorder, game, bare, display, screens)
        finally:
            server.terminate()
            server.wait()
        errors = (work_dir / "stderr.txt").read_text(errors="replace").strip() \
            if (work_dir / "stderr.txt").exists() else ""
    measure_frames(args, recorder)
    web_note = measure_web(args, recorder)
    load_after = Path("/proc/loadavg").read_text().split()[:3]

    rows = build_rows(recorder, screens, web_note)
    recorder.write(args.out / "bench_raw.csv")
    write_summary_csv(rows, args.out / "bench_summary.csv")
    machine = (f"run {started}; {os.cpu_count()} cores; load average before "
               f"{' '.join(load_before)}, after {' '.join(load_after)}; one Xvfb {XVFB_SCREEN}")
    (args.out / "bench_summary.md").write_text(
        f"{machine}\n\n{format_markdown(rows)}\n", encoding="utf-8")
    write_chart(rows, screens, args.out, args.chart)

    print(machine)
    print(format_table(rows))
    for failure in recorder.failures:
        print(f"note: {failure}")
    if errors:
        print("programs' standard error:\n" + errors)
    print(f"raw numbers: {args.out / 'bench_raw.csv'}; summary: {args.out / 'bench_summary.csv'};"
          f" chart: {args.chart}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
