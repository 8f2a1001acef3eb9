"""The browser build in headless Chromium: the first load's bytes and time to the first state
(bench/web_load.mjs) and the main thread's busy share on each still screen
(bench/web_idle.mjs); without a browser, the site's file sizes."""
from __future__ import annotations

import json
import shutil
import subprocess
from pathlib import Path

from common import BENCH_DIR, SOURCE_DIR, Recorder, say

BYTES_PER_MB = 1_000_000
# The browser build's still screens (bench/web_idle.mjs): key, label.
WEB_IDLE_SCREENS = (
    ("start", "start screen"),
    ("question", "question waiting"),
    ("guide", "guide"),
    ("level", "level score"),
)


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


