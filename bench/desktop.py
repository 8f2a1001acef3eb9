"""The desktop game against the bare 60 fps window in one Xvfb: start-up to a drawn window,
the CPU share on each static screen and the peak resident memory, and the CPU share's chart."""
from __future__ import annotations

import shutil
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

from common import (BENCH_DIR, RunFailed, Recorder, cpu_share_percent, peak_rss_kib,
                    read_proc, say)
from results import Row
from xdisplay import (BACKGROUND, GAME_SIZE, VEIL_PROBE, XVFB_SCREEN, Display, Program,
                      stop)

GAME_CLASS = "nubello"
BARE_CLASS = "bare_window"
WHITE = (255, 255, 255)
# A point inside a question's white status bar; the background on every other screen.
TOP_BAR_PROBE = (100, 20)

WARM_UP_S = 1.0
WINDOW_S = 5.0
ANSWER_PAUSE_S = 2.5   # the 72-frame feedback message and the next question, with room
VEIL_WAIT_MS = 6000    # for the level score after a level's last answer
# The bare run after a game run waits as long as the game took to reach its screen, so that
# both peak memories are read after about the same time; past this a bare window's steady
# state no longer changes, and the total score's minutes of play are not repeated.
MIRROR_CAP_S = 15.0
LEVELS = 20
ANSWERS_PER_LEVEL = 4

# The static screens measured: key, label in the table and chart.
SCREENS = (
    ("start", "start screen"),
    ("question", "question waiting"),
    ("level", "level score"),
    ("guide", "guide"),
    ("total", "total score"),
)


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


