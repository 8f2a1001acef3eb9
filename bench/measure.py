#!/usr/bin/python3
"""Measures the desktop game against bare references in one Xvfb, alternating runs.

CPU share of the game's process on each static screen against a bare 60 fps window, start-up
to a drawn window, and peak resident memory; adds the frame benchmark's ratios and, when the
browser build exists, its first load. Prints a table of medians and ratios and writes the raw
numbers, the summary and the chart's data under the output folder. bench/run.sh calls it.
"""
from __future__ import annotations

import argparse
import csv
import json
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

BENCH_DIR = Path(__file__).resolve().parent
SOURCE_DIR = BENCH_DIR.parent

XVFB_SCREEN = "1920x1080x24"  # the game sizes itself 1440 x 900 on this display
GAME_SIZE = (1440, 900)
GAME_CLASS = "nubello"
BARE_CLASS = "bare_window"
BACKGROUND = (251, 249, 252)
WHITE = (255, 255, 255)
# A point inside a question's white status bar; the background on every other screen.
TOP_BAR_PROBE = (100, 20)
# The background everywhere but under a score screen's white veil.
VEIL_PROBE = (5, 5)

WARM_UP_S = 1.0
WINDOW_S = 5.0
ANSWER_PAUSE_S = 2.5   # the 72-frame feedback message and the next question, with room
VEIL_WAIT_MS = 6000    # for the level score after a level's last answer
DRAWN_WAIT_MS = 60000  # a busy machine can take long to start a program
# The bare run after a game run waits as long as the game took to reach its screen, so that
# both peak memories are read after about the same time; past this a bare window's steady
# state no longer changes, and the total score's minutes of play are not repeated.
MIRROR_CAP_S = 15.0
LEVELS = 20
ANSWERS_PER_LEVEL = 4
BYTES_PER_MB = 1_000_000
WEB_BYTES_BUDGET = 0.5 * BYTES_PER_MB
WEB_FIRST_STATE_BUDGET_MS = 500.0
# The share of wall time the page's main thread may spend in tasks on a still screen.
WEB_BUSY_BUDGET_PERCENT = 2.0
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# A still screen draws nothing and waits for input: its CPU share against the bare 60 fps
# window may be this much at most.
STILL_SCREEN_CPU_TARGET = 0.05

# The static screens measured: key, label in the table and chart.
SCREENS = (
    ("start", "start screen"),
    ("question", "question waiting"),
    ("level", "level score"),
    ("guide", "guide"),
    ("total", "total score"),
)
# The browser build's still screens (bench/web_idle.mjs): key, label.
WEB_IDLE_SCREENS = (
    ("start", "start screen"),
    ("question", "question waiting"),
    ("guide", "guide"),
    ("level", "level score"),
)
# The frame benchmark's screens: benchmark name, label.
FRAME_SCREENS = (
    ("BM_StartScreen", "start screen"),
    ("BM_Question", "question waiting"),
    ("BM_QuestionWithFeedback", "question with message"),
    ("BM_LevelScore", "level score"),
    ("BM_TotalScore", "total score"),
    ("BM_Guide", "guide"),
)


class RunFailed(Exception):
    """A run that could not reach or measure its screen; it is left out of the medians."""


# --- Reading /proc -------------------------------------------------------------------------

def cpu_ticks(stat_text: str) -> int:
    """utime + stime, in clock ticks, from the text of /proc/<pid>/stat.

    The command name in parentheses may hold spaces and parentheses itself, so the fields
    are counted from the last closing parenthesis.
    """
    fields = stat_text[stat_text.rindex(")") + 2:].split()
    # fields[0] is the state (field 3 of the line); utime and stime are fields 14 and 15.
    return int(fields[11]) + int(fields[12])


def peak_rss_kib(status_text: str) -> int:
    """VmHWM, in KiB, from the text of /proc/<pid>/status."""
    for line in status_text.splitlines():
        if line.startswith("VmHWM:"):
            value, unit = line.split()[1:3]
            if unit != "kB":
                raise ValueError(f"unexpected VmHWM unit {unit!r}")
            return int(value)
    raise ValueError("no VmHWM line (the process has exited or is a kernel thread)")


def read_proc(pid: int, name: str) -> str:
    return Path(f"/proc/{pid}/{name}").read_text(encoding="utf-8", errors="replace")


def cpu_share_percent(pid: int, seconds: float) -> float:
    """The process's CPU time over `seconds` of wall time, in percent of one core."""
    start_ticks, start = cpu_ticks(read_proc(pid, "stat")), time.monotonic()
    time.sleep(seconds)
    end_ticks, end = cpu_ticks(read_proc(pid, "stat")), time.monotonic()
    return 100.0 * (end_ticks - start_ticks) / CLOCK_TICKS / (end - start)


# --- Medians, ratios and the table ---------------------------------------------------------

@dataclass
class Row:
    measure: str
    unit: str
    game: list[float]
    reference: list[float]
    target: float | None        # the largest ratio that meets it; None: reported only
    reference_label: str = ""   # shown instead of the reference median (budgets)
    note: str = ""

    @property
    def game_median(self) -> float | None:
        return statistics.median(self.game) if self.game else None

    @property
    def reference_median(self) -> float | None:
        return statistics.median(self.reference) if self.reference else None

    @property
    def ratio(self) -> float | None:
        game, reference = self.game_median, self.reference_median
        if game is None or reference is None or reference <= 0:
            return None
        return game / reference

    @property
    def verdict(self) -> str:
        if self.note and self.game_median is None:
            return "skipped"
        if self.ratio is None:
            return "no data"
        if self.target is None:
            return "-"
        return "met" if self.ratio <= self.target else "not met"


def format_number(value: float | None, unit: str) -> str:
    if value is None:
        return "-"
    if unit == "MB":
        return f"{value:.2f} MB"
    if abs(value) >= 100:
        return f"{value:.0f} {unit}"
    return f"{value:.1f} {unit}" if abs(value) >= 10 else f"{value:.2f} {unit}"


def table_cells(row: Row) -> list[str]:
    reference = row.reference_label or format_number(row.reference_median, row.unit)
    ratio = "-" if row.ratio is None else f"{row.ratio:.2f}x"
    target = "-" if row.target is None else f"<= {row.target:g}x"
    runs = f"{len(row.game)}/{len(row.reference)}" if not row.reference_label else f"{len(row.game)}"
    verdict = row.verdict if not row.note else f"{row.verdict} ({row.note})"
    return [row.measure, format_number(row.game_median, row.unit), reference, ratio, target,
            runs, verdict]


TABLE_HEADER = ["measure", "game median", "reference median", "ratio", "target", "runs",
                "result"]


def format_table(rows: list[Row]) -> str:
    """The rows as aligned plain text."""
    cells = [TABLE_HEADER] + [table_cells(row) for row in rows]
    widths = [max(len(line[i]) for line in cells) for i in range(len(TABLE_HEADER))]
    lines = ["  ".join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip()
             for line in cells]
    lines.insert(1, "  ".join("-" * width for width in widths))
    return "\n".join(lines)


def format_markdown(rows: list[Row]) -> str:
    """The rows as a Markdown table."""
    lines = ["| " + " | ".join(TABLE_HEADER) + " |",
             "|" + "|".join("---" for _ in TABLE_HEADER) + "|"]
    lines += ["| " + " | ".join(table_cells(row)) + " |" for row in rows]
    return "\n".join(lines)


def write_summary_csv(rows: list[Row], path: Path) -> None:
    with path.open("w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out)
        writer.writerow(["measure", "unit", "game_median", "reference_median", "ratio",
                         "target_ratio", "result", "game_runs", "reference_runs", "note"])
        for row in rows:
            writer.writerow([row.measure, row.unit, row.game_median, row.reference_median,
                             row.ratio, row.target, row.verdict, len(row.game),
                             len(row.reference), row.note])


# --- The X server and the programs in it ---------------------------------------------------

def start_xvfb() -> tuple[subprocess.Popen, str]:
    """An Xvfb of its own on a free display number, chosen by the server (-displayfd)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", XVFB_SCREEN, "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 30
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 1.0)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.kill()
        server.wait()
        raise SystemExit("measure: Xvfb did not start")
    return server, ":" + number.decode().strip()


@dataclass
class Program:
    """A program to launch in the X server: the game or the bare window."""
    path: Path
    window_class: str


class Display:
    """Launching programs, waiting for pixels and pressing keys on one X display."""

    def __init__(self, name: str, wait_drawn: Path, work_dir: Path):
        self.env = dict(os.environ, DISPLAY=name)
        self.env.pop("XAUTHORITY", None)
        self.helper = wait_drawn
        self.work_dir = work_dir

    def launch(self, program: Program) -> tuple[subprocess.Popen, int]:
        """Starts the program; gives it and its CLOCK_MONOTONIC launch time in ns."""
        # The programs' messages are kept for the report; the child holds its own copy of
        # the file's descriptor.
        with (self.work_dir / "stderr.txt").open("ab") as errors:
            launched_ns = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
            process = subprocess.Popen([str(program.path)], cwd=self.work_dir, env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=errors)
        return process, launched_ns

    def wait_pixel(self, window_class: str, *, at=VEIL_PROBE, rgb=BACKGROUND, differs=False,
                   since_ns: int | None = None, timeout_ms: int = DRAWN_WAIT_MS):
        """(elapsed ms, window id) once the pixel shows `rgb` (or, with differs, not), or
        None when it did not within the timeout."""
        command = [str(self.helper), "--at", f"{at[0]},{at[1]}",
                   "--rgb", ",".join(map(str, rgb)), "--timeout", str(timeout_ms)]
        if differs:
            command.append("--differs")
        if since_ns is not None:
            command += ["--since", str(since_ns)]
        command.append(window_class)
        result = subprocess.run(command, env=self.env, capture_output=True, text=True)
        if result.returncode == 1:
            return None
        if result.returncode != 0:
            raise SystemExit(f"measure: wait_drawn failed: {result.stderr.strip()}")
        elapsed, window = result.stdout.split()
        return float(elapsed), window

    def wait_drawn(self, program: Program, since_ns: int) -> tuple[float, str]:
        found = self.wait_pixel(program.window_class, since_ns=since_ns)
        if found is None:
            raise RunFailed(f"no drawn {program.window_class} window within {DRAWN_WAIT_MS} ms")
        return found

    def focus(self, window: str) -> None:
        subprocess.run(["xdotool", "windowfocus", window], env=self.env, check=True)
        time.sleep(0.3)

    def key(self, name: str) -> None:
        subprocess.run(["xdotool", "key", name], env=self.env, check=True)

    def window_size(self, window: str) -> tuple[int, int]:
        info = subprocess.run(["xwininfo", "-id", window], env=self.env, capture_output=True,
                              text=True, check=True).stdout
        size = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            if key in ("Width", "Height"):
                size[key] = int(value)
        return size["Width"], size["Height"]

    def screenshot(self, window: str, path: Path) -> None:
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-window", window, str(path)], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop(process: subprocess.Popen) -> int | None:
    """Ends a launched program with SIGTERM (SDL turns it into a quit event); SIGKILL if it
    does not end within 15 s. Gives its exit status."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    return process.returncode


# --- Driving the game to a screen ----------------------------------------------------------

def wait_for_question(display: Display) -> None:
    if display.wait_pixel(GAME_CLASS, at=TOP_BAR_PROBE, rgb=WHITE, timeout_ms=10000) is None:
        raise RunFailed("no question appeared")


def answer_level(display: Display) -> None:
    """Answers a level's questions with Return until its score screen's veil shows. A press
    that arrived while a slow feedback message still showed is made up, and no press is sent
    once the veil is seen, so the driver never runs past the score screen."""
    for index in range(ANSWERS_PER_LEVEL):
        display.key("Return")
        if index < ANSWERS_PER_LEVEL - 1:
            time.sleep(ANSWER_PAUSE_S)
    for _ in range(ANSWERS_PER_LEVEL + 1):
        if display.wait_pixel(GAME_CLASS, at=VEIL_PROBE, rgb=BACKGROUND, differs=True,
                              timeout_ms=VEIL_WAIT_MS) is not None:
            return
        display.key("Return")
    raise RunFailed("the level score did not show")


def go_to_screen(display: Display, screen: str) -> None:
    """From the start screen to `screen`."""
    if screen == "start":
        return
    if screen == "guide":
        display.key("i")
        time.sleep(0.5)
        return
    display.key("Return")
    wait_for_question(display)
    if screen == "question":
        return
    levels = 1 if screen == "level" else LEVELS
    for level in range(levels):
        answer_level(display)
        if level < levels - 1:
            display.key("Return")
            if display.wait_pixel(GAME_CLASS, at=VEIL_PROBE, rgb=BACKGROUND,
                                  timeout_ms=10000) is None:
                raise RunFailed(f"level {level + 2} did not start")
            wait_for_question(display)


@dataclass
class Sample:
    cpu_percent: float
    peak_rss_kib: int
    exit_status: int | None


def sample_running(process: subprocess.Popen) -> tuple[float, int]:
    """After the warm-up: the CPU share over the measuring window and the peak resident
    memory at its end, of a program that must stay running throughout."""
    time.sleep(WARM_UP_S)
    try:
        if process.poll() is not None:
            raise RunFailed(f"the program ended early with status {process.returncode}")
        cpu = cpu_share_percent(process.pid, WINDOW_S)
        rss = peak_rss_kib(read_proc(process.pid, "status"))
    except (OSError, ValueError) as error:
        raise RunFailed(f"the program ended while it was measured ({error})") from error
    if process.poll() is not None:
        raise RunFailed(f"the program ended while it was measured, status {process.returncode}")
    return cpu, rss


def game_run(display: Display, game: Program, screen: str, screenshot: Path | None
             ) -> tuple[Sample, float]:
    """One run of the game on `screen`; gives the sample and the seconds spent reaching it."""
    process, launched_ns = display.launch(game)
    try:
        _, window = display.wait_drawn(game, launched_ns)
        if display.window_size(window) != GAME_SIZE:
            raise SystemExit(f"measure: the game opened {display.window_size(window)}, not "
                             f"{GAME_SIZE}; the display must be {XVFB_SCREEN}")
        reached = time.monotonic()
        display.focus(window)
        go_to_screen(display, screen)
        navigation_s = time.monotonic() - reached
        cpu, rss = sample_running(process)
        if screenshot is not None:
            display.screenshot(window, screenshot)
    finally:
        status = stop(process)
    return Sample(cpu, rss, status), navigation_s


def bare_run(display: Display, bare: Program, navigation_s: float) -> Sample:
    """One run of the bare window on the same schedule as the game run before it."""
    process, launched_ns = display.launch(bare)
    try:
        display.wait_drawn(bare, launched_ns)
        time.sleep(0.3 + min(navigation_s, MIRROR_CAP_S))  # the game's focus pause and navigation
        cpu, rss = sample_running(process)
    finally:
        status = stop(process)
    return Sample(cpu, rss, status)


def startup_run(display: Display, program: Program) -> float:
    process, launched_ns = display.launch(program)
    try:
        elapsed_ms, _ = display.wait_drawn(program, launched_ns)
    finally:
        stop(process)
    return elapsed_ms


# --- The whole run ---------------------------------------------------------------------------

class Recorder:
    """Every raw number, as rows of the raw CSV."""

    def __init__(self):
        self.rows: list[dict] = []
        self.failures: list[str] = []

    def add(self, measure: str, subject: str, run: int, value: float, unit: str) -> None:
        self.rows.append({"measure": measure, "subject": subject, "run": run,
                          "value": value, "unit": unit})

    def values(self, measure: str, subject: str) -> list[float]:
        return [row["value"] for row in self.rows
                if row["measure"] == measure and row["subject"] == subject]

    def write(self, path: Path) -> None:
        with path.open("w", newline="", encoding="utf-8") as out:
            writer = csv.DictWriter(out, fieldnames=["measure", "subject", "run", "value", "unit"])
            writer.writeheader()
            writer.writerows(self.rows)


def say(text: str) -> None:
    print(text, file=sys.stderr, flush=True)


def measure_desktop(args, recorder: Recorder, game: Program, bare: Program, display: Display,
                    screens: list[str]) -> None:
    say(f"start-up: {args.startup_runs} alternating runs (game, bare), after one unmeasured "
        "launch of each")
    for program in (game, bare):
        try:
            startup_run(display, program)
        except RunFailed as failure:
            recorder.failures.append(f"startup warm-up {program.window_class}: {failure}")
    for run in range(args.startup_runs):
        for subject, program in (("game", game), ("bare", bare)):
            try:
                recorder.add("startup", subject, run, startup_run(display, program), "ms")
            except RunFailed as failure:
                recorder.failures.append(f"startup {subject} run {run}: {failure}")

    for run in range(args.rounds):
        for screen in screens:
            if screen == "total" and run >= args.total_rounds:
                continue
            say(f"round {run + 1}/{args.rounds}: {screen}")
            shot = args.out / "screens" / f"{screen}.png" if run == 0 else None
            try:
                sample, navigation_s = game_run(display, game, screen, shot)
                reference = bare_run(display, bare, navigation_s)
            except RunFailed as failure:
                recorder.failures.append(f"{screen} run {run}: {failure}")
                continue
            recorder.add(f"cpu:{screen}", "game", run, sample.cpu_percent, "%")
            recorder.add(f"cpu:{screen}", "bare", run, reference.cpu_percent, "%")
            if screen == "question":
                recorder.add("memory", "game", run, sample.peak_rss_kib / 1024, "MiB")
                recorder.add("memory", "bare", run, reference.peak_rss_kib / 1024, "MiB")
            for subject, status in (("game", sample.exit_status), ("bare", reference.exit_status)):
                if status != 0:
                    recorder.failures.append(f"{screen} run {run}: {subject} exited with {status}")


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


def measure_web(args, recorder: Recorder) -> str:
    """Measures the browser build's first load; gives a note when it cannot."""
    site = args.web_site
    if not (site / "index.html").is_file():
        return f"{site.relative_to(SOURCE_DIR) if site.is_relative_to(SOURCE_DIR) else site} not built"
    playwright = SOURCE_DIR / "tests/web/node_modules/playwright-core/package.json"
    server = SOURCE_DIR / "web/site/node_modules/http-server/package.json"
    if (shutil.which("node") and playwright.is_file() and server.is_file()
            and Path("/usr/bin/chromium").exists()):
        say(f"browser build: {args.web_runs} first loads in headless Chromium")
        result = subprocess.run(["node", str(BENCH_DIR / "web_load.mjs"), str(site),
                                 str(args.web_runs)], capture_output=True, text=True)
        if result.returncode != 0:
            return "page did not load: " + (result.stderr.strip().splitlines() or ["?"])[-1]
        loads = json.loads(result.stdout)["loads"]
        for run, load in enumerate(loads):
            recorder.add("web:bytes", "page", run, load["bytes"] / BYTES_PER_MB, "MB")
            recorder.add("web:wire_bytes", "page", run, load["wire_bytes"] / BYTES_PER_MB, "MB")
            recorder.add("web:first_state", "page", run, load["first_state_ms"], "ms")
        # What each load fetched, file by file with its arrival time, to see where the bytes
        # and the milliseconds go.
        (args.out / "web_loads.json").write_text(json.dumps(loads, indent=1), encoding="utf-8")
        measure_web_idle(args, recorder, site)
        return ""
    # No browser: the site's files, less the documents that open only on demand and the
    # compressed copies.
    total = sum(f.stat().st_size for f in site.iterdir()
                if f.is_file() and f.suffix not in (".md", ".txt", ".br", ".gz"))
    recorder.add("web:bytes", "files", 0, total / BYTES_PER_MB, "MB")
    return "file sizes, no browser"


def measure_web_idle(args, recorder: Recorder, site: Path) -> None:
    """The page's main-thread busy share on each still screen (Chromium's TaskDuration)."""
    if args.web_idle_runs <= 0:
        return
    say(f"browser build: main-thread busy share, {args.web_idle_runs} runs of each still screen")
    result = subprocess.run(["node", str(BENCH_DIR / "web_idle.mjs"), str(site),
                             str(args.web_idle_runs)], capture_output=True, text=True)
    if result.returncode != 0:
        recorder.failures.append("browser busy share: " +
                                 (result.stderr.strip().splitlines() or ["?"])[-1])
        return
    for screen, values in json.loads(result.stdout)["busy_percent"].items():
        for run, value in enumerate(values):
            recorder.add(f"web:busy:{screen}", "page", run, value, "%")


def build_rows(recorder: Recorder, screens: list[str], web_note: str) -> list[Row]:
    rows = []
    labels = dict(SCREENS)
    for screen in screens:
        rows.append(Row(f"CPU share: {labels[screen]}", "%",
                        recorder.values(f"cpu:{screen}", "game"),
                        recorder.values(f"cpu:{screen}", "bare"), STILL_SCREEN_CPU_TARGET))
    rows.append(Row("start-up to drawn window", "ms", recorder.values("startup", "game"),
                    recorder.values("startup", "bare"), 1.5))
    rows.append(Row("peak resident memory", "MiB", recorder.values("memory", "game"),
                    recorder.values("memory", "bare"), 1.5))
    bare_frame = recorder.values("frame:BM_BareClearAndPresent", "bench")
    for name, label in FRAME_SCREENS:
        rows.append(Row(f"frame draw: {label}", "us", recorder.values(f"frame:{name}", "bench"),
                        bare_frame, None))
    web_bytes = recorder.values("web:bytes", "page") or recorder.values("web:bytes", "files")
    bytes_note = web_note if not recorder.values("web:bytes", "page") else ""
    rows.append(Row("browser first load", "MB", web_bytes, [WEB_BYTES_BUDGET / BYTES_PER_MB], 1.0,
                    reference_label="0.5 MB budget", note=bytes_note))
    rows.append(Row("browser first visit, all bytes sent", "MB",
                    recorder.values("web:wire_bytes", "page"), [WEB_BYTES_BUDGET / BYTES_PER_MB],
                    None, reference_label="0.5 MB budget",
                    note=web_note if not recorder.values("web:wire_bytes", "page") else ""))
    rows.append(Row("browser first state", "ms", recorder.values("web:first_state", "page"),
                    [WEB_FIRST_STATE_BUDGET_MS], 1.0, reference_label="500 ms budget",
                    note=web_note if not recorder.values("web:first_state", "page") else ""))
    for screen, label in WEB_IDLE_SCREENS:
        busy = recorder.values(f"web:busy:{screen}", "page")
        if busy or web_note:
            rows.append(Row(f"browser main thread busy: {label}", "%", busy,
                            [WEB_BUSY_BUDGET_PERCENT], 1.0,
                            reference_label=f"{WEB_BUSY_BUDGET_PERCENT:g} % budget",
                            note=web_note if not busy else ""))
    return rows


def write_chart(rows: list[Row], screens: list[str], out: Path, chart: Path) -> None:
    labels = dict(SCREENS)
    data = out / "cpu_share.dat"
    with data.open("w", encoding="utf-8") as handle:
        handle.write("# screen  game_median_percent  bare_median_percent\n")
        for row in rows:
            for screen in screens:
                if row.measure == f"CPU share: {labels[screen]}" and row.ratio is not None:
                    handle.write(f'"{labels[screen]}" {row.game_median:.2f} '
                                 f"{row.reference_median:.2f}\n")
    if shutil.which("gnuplot") is None:
        say("gnuplot is missing: no chart")
        return
    subprocess.run(["gnuplot", "-e", f"datafile='{data}'; outfile='{chart}'",
                    str(BENCH_DIR / "cpu_share.gp")], check=True)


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
