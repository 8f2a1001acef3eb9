"""An Xvfb of its own and the programs launched in it: waiting for a drawn pixel, pressing
keys, reading a window's size and ending a program."""
from __future__ import annotations

import os
import select
import signal
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

from common import RunFailed

XVFB_SCREEN = "1920x1080x24"  # the game sizes itself 1440 x 900 on this display
GAME_SIZE = (1440, 900)
BACKGROUND = (251, 249, 252)
# The background everywhere but under a score screen's white veil.
VEIL_PROBE = (5, 5)
DRAWN_WAIT_MS = 60000  # a busy machine can take long to start a program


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


