"""Medians, ratios and verdicts of the measures, as a plain table, a Markdown table and the
summary CSV."""
from __future__ import annotations

import csv
import statistics
from dataclasses import dataclass
from pathlib import Path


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


