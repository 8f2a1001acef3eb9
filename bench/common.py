"""What every measure shares: the folders, failed runs, messages, reading a process's CPU time
and peak memory from /proc, and the raw numbers with their CSV."""
from __future__ import annotations

import csv
import os
import sys
import time
from pathlib import Path

BENCH_DIR = Path(__file__).resolve().parent
SOURCE_DIR = BENCH_DIR.parent
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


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


# --- The raw numbers ------------------------------------------------------------------------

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


