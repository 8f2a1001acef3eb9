"""The figures each measure is judged against."""
from __future__ import annotations

BYTES_PER_MB = 1_000_000
WEB_BYTES_BUDGET = 0.5 * BYTES_PER_MB
WEB_FIRST_STATE_BUDGET_MS = 500.0
# The share of wall time the page's main thread may spend in tasks on a still screen.
WEB_BUSY_BUDGET_PERCENT = 2.0
# A still screen draws nothing and waits for input: its CPU share against the bare 60 fps
# window may be this much at most.
STILL_SCREEN_CPU_TARGET = 0.05
