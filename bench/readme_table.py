"""README.md's performance table read back, and where it disagrees with bench/targets.py
(bench/harness_test.py checks that it does nowhere)."""
from __future__ import annotations

import targets
from common import SOURCE_DIR

README = SOURCE_DIR / "README.md"
TABLE_HEADER = "| measure | game median | reference median | ratio | target | runs | result |"


def readme_rows(text: str) -> list[dict[str, str]]:
    """The rows of README's performance table, as cells by column name."""
    lines = text.splitlines()
    start = lines.index(TABLE_HEADER)
    header = [cell.strip() for cell in TABLE_HEADER.strip("|").split("|")]
    rows = []
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) != len(header):
            raise ValueError(f"a row of {len(cells)} cells: {line}")
        rows.append(dict(zip(header, cells)))
    return rows


def times_figure(cell: str) -> float | None:
    """0.05 from "≤ 0.05×" or "0.05×"; None from a dash."""
    if cell in ("–", "-"):
        return None
    if not cell.endswith("×"):
        raise ValueError(f"not a ratio: {cell!r}")
    return float(cell.removeprefix("≤").removesuffix("×").strip())


def readme_disagreements(text: str) -> list[str]:
    """Where README's performance table and bench/targets.py disagree."""
    found, seen = [], set()
    for row in readme_rows(text):
        name = row["measure"]
        try:
            target = targets.target_for(name)
        except KeyError:
            found.append(f"{name}: no target in targets.py")
            continue
        seen.add(target.measure)
        stated = times_figure(row["target"])
        if stated != target.ratio:
            found.append(f"{name}: README {row['target']}, targets.py {target.ratio}")
        if target.budget is not None and row["reference median"] != target.reference_label:
            found.append(f"{name}: README {row['reference median']!r}, targets.py "
                         f"{target.reference_label!r}")
        if target.budget is None and "budget" in row["reference median"]:
            found.append(f"{name}: README has a budget, targets.py none")
        ratio = times_figure(row["ratio"])
        if stated is not None and ratio is not None:
            verdict = "met" if ratio <= stated else "not met"
            if row["result"] != verdict:
                found.append(f"{name}: {row['ratio']} against {row['target']} is {verdict}, "
                             f"README says {row['result']}")
    for target in targets.TARGETS:
        if target.measure not in seen:
            found.append(f"{target.measure}: in targets.py, not in README's table")
    return found
