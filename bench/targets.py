"""What each measure is judged against, in one table. README.md's performance table states the
same targets; bench/harness_test.py checks that the two agree.

A measure is a row of the table (bench/measure.py prints it). A target is the largest ratio of
the game's median to its reference that meets it, or None when the measure is reported only.
The reference is measured in the same run (a bare window, a bare frame) unless the target has
a budget: a fixed figure in the measure's unit.
"""
from __future__ import annotations

from dataclasses import dataclass


@dataclass(frozen=True)
class Target:
    measure: str                 # a row's measure, or the family before its ": "
    ratio: float | None          # the largest ratio that meets it; None: reported only
    budget: float | None = None  # a fixed reference in `unit` instead of a measured one
    unit: str = ""

    @property
    def reference_label(self) -> str:
        """What the table shows in place of a reference median: "0.5 MB budget"."""
        return "" if self.budget is None else f"{self.budget:g} {self.unit} budget"


TARGETS = (
    # A still screen draws nothing and waits for input: its CPU share against the bare 60 fps
    # window may be this much at most.
    Target("CPU share", 0.05),
    Target("start-up to drawn window", 1.5),
    Target("peak resident memory", 1.5),
    # A frame of each screen against a bare clear and present: reported, no target.
    Target("frame draw", None),
    # The first load as transferred from the site's own server, which sends the compressed
    # copies (bench/web_load.mjs): the budgets were set for that load, not the plain files.
    Target("browser first load", 1.0, 0.5, "MB"),
    # Every byte the server sent until the network is idle (the service worker's first
    # precache too): reported beside the first load's budget, no target of its own.
    Target("browser first visit, all bytes sent", None, 0.5, "MB"),
    Target("browser first state", 1.0, 500, "ms"),
    # The share of wall time the page's main thread may spend in tasks on a still screen.
    Target("browser main thread busy", 1.0, 2, "%"),
)

_BY_MEASURE = {target.measure: target for target in TARGETS}
assert len(_BY_MEASURE) == len(TARGETS), "each measure has one target"


def target_for(measure: str) -> Target:
    """The target of a table row's measure: its own, else its family's ("CPU share: guide"
    has the target of "CPU share"). KeyError when the table has none."""
    if measure in _BY_MEASURE:
        return _BY_MEASURE[measure]
    family, separator, _ = measure.partition(": ")
    if separator and family in _BY_MEASURE:
        return _BY_MEASURE[family]
    raise KeyError(f"no target for {measure!r} in bench/targets.py")
