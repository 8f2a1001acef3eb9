"""The harness's tests against real programs: the X11 helper against a real bare window in a
real Xvfb, the driver against the real game, and the browser scripts in headless Chromium.
Each skips when what it needs is not there. Nothing here asserts a speed. bench/run.sh
--self-test runs them with bench/harness_test.py.
"""
from __future__ import annotations

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import common  # noqa: E402
import desktop  # noqa: E402
import xdisplay  # noqa: E402

BUILD_BENCH = Path(os.environ.get("NUBELLO_BENCH_BUILD", common.SOURCE_DIR / "build-bench"))
GAME = Path(os.environ.get("NUBELLO_GAME", common.SOURCE_DIR / "build/nubello"))
HELPERS_BUILT = (BUILD_BENCH / "wait_drawn").is_file() and (BUILD_BENCH / "bare_window").is_file()
HAVE_X = shutil.which("Xvfb") is not None and shutil.which("xdotool") is not None


@unittest.skipUnless(HAVE_X and HELPERS_BUILT, "needs Xvfb, xdotool and the helpers in build-bench")
class XHelperTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, name = xdisplay.start_xvfb()
        cls.work = tempfile.TemporaryDirectory(prefix="nubello-bench-test-")
        cls.display = xdisplay.Display(name, BUILD_BENCH / "wait_drawn", Path(cls.work.name))
        cls.bare = xdisplay.Program(BUILD_BENCH / "bare_window", desktop.BARE_CLASS)

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()
        cls.work.cleanup()

    def setUp(self):
        self.process, self.launched_ns = self.display.launch(self.bare)
        self.addCleanup(xdisplay.stop, self.process)

    def test_the_drawn_bare_window_is_found_at_its_size_and_colour(self):
        elapsed_ms, window = self.display.wait_drawn(self.bare, self.launched_ns)
        self.assertGreater(elapsed_ms, 0)
        self.assertEqual(self.display.window_size(window), xdisplay.GAME_SIZE)

    def test_pixels_are_read_with_their_channels_in_order(self):
        self.display.wait_drawn(self.bare, self.launched_ns)
        r, g, b = xdisplay.BACKGROUND
        for rgb, differs, found in [((b, g, r), False, False), ((r, g, b + 1), False, False),
                                    ((b, g, r), True, True), ((r, g, b), True, False)]:
            with self.subTest(rgb=rgb, differs=differs):
                result = self.display.wait_pixel(desktop.BARE_CLASS, rgb=rgb, differs=differs,
                                                 timeout_ms=400)
                self.assertEqual(result is not None, found)

    def test_a_pixel_outside_the_window_or_another_class_is_never_found(self):
        self.display.wait_drawn(self.bare, self.launched_ns)
        self.assertIsNone(self.display.wait_pixel(desktop.BARE_CLASS, at=(1440, 5), timeout_ms=300))
        self.assertIsNone(self.display.wait_pixel("bare", timeout_ms=300))
        self.assertIsNone(self.display.wait_pixel("bare_window_x", timeout_ms=300))

    def test_sigterm_ends_the_bare_window_cleanly(self):
        self.display.wait_drawn(self.bare, self.launched_ns)
        self.assertEqual(xdisplay.stop(self.process), 0)

    def test_bad_usage_is_refused(self):
        for arguments in [[], ["--rgb", "1,2", "c"], ["--rgb", "1,2,300", "c"], ["--at", "5", "c"],
                          ["--timeout", "0", "c"], ["--since", "-4", "c"], ["a", "b"]]:
            with self.subTest(arguments=arguments):
                result = subprocess.run([str(BUILD_BENCH / "wait_drawn")] + arguments,
                                        env=self.display.env, capture_output=True)
                self.assertEqual(result.returncode, 2)


@unittest.skipUnless(HAVE_X and HELPERS_BUILT and GAME.is_file(),
                     "needs Xvfb, the helpers and the built game")
class GameDriverTest(unittest.TestCase):
    def test_the_driver_reaches_the_level_score_and_stops_there(self):
        server, name = xdisplay.start_xvfb()
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        with tempfile.TemporaryDirectory(prefix="nubello-bench-test-") as work:
            game = xdisplay.Program(Path(shutil.copy2(GAME, Path(work) / desktop.GAME_CLASS)),
                                   desktop.GAME_CLASS)
            display = xdisplay.Display(name, BUILD_BENCH / "wait_drawn", Path(work))
            process, launched_ns = display.launch(game)
            try:
                _, window = display.wait_drawn(game, launched_ns)
                display.focus(window)
                desktop.go_to_screen(display, "level")
                # Still the level score a moment later: no press went past it.
                self.assertIsNone(display.wait_pixel(desktop.GAME_CLASS, rgb=xdisplay.BACKGROUND,
                                                     timeout_ms=1500))
            finally:
                status = xdisplay.stop(process)
            self.assertEqual(status, 0)
            log = Path(work) / "session_logs" / "orbela_75_theory_of_mind_sessions.csv"
            row = log.read_text(encoding="utf-8").splitlines()[1].split(",")
            header = log.read_text(encoding="utf-8").splitlines()[0].split(",")
            record = dict(zip(header, row))
            # Exactly one level's answers were given.
            self.assertEqual(int(record["correct_actions"]) + int(record["wrong_actions"]),
                             desktop.ANSWERS_PER_LEVEL)


PLAYWRIGHT = common.SOURCE_DIR / "tests/web/node_modules/playwright-core/package.json"
HTTP_SERVER = common.SOURCE_DIR / "web/site/node_modules/http-server/package.json"


@unittest.skipUnless(shutil.which("node") and PLAYWRIGHT.is_file() and HTTP_SERVER.is_file()
                     and Path("/usr/bin/chromium").exists(),
                     "needs node, playwright-core in tests/web, http-server in web/site and Debian's chromium")
class WebLoadTest(unittest.TestCase):
    def test_counts_every_fetched_body_and_times_the_first_state(self):
        with tempfile.TemporaryDirectory(prefix="nubello-bench-site-") as site:
            files = {
                "index.html": '<!doctype html><html><head><script src="page.js"></script></head>'
                              '<body><script src="program.js"></script></body></html>',
                # The page defines its interface object the way the real page does.
                "page.js": "window.__quarnGameUi = { setState(text) { this.last = text; } };",
                "program.js": "fetch('program.wasm').then((r) => r.arrayBuffer())"
                              ".then(() => window.__quarnGameUi.setState('{}'));",
                "program.wasm": "x" * 54321,
                "RESEARCH_BASIS.md": "never fetched by the page\n" * 100,
            }
            for name, text in files.items():
                Path(site, name).write_text(text, encoding="utf-8")
            result = subprocess.run(["node", str(common.BENCH_DIR / "web_load.mjs"), site, "2"],
                                    capture_output=True, text=True, timeout=300)
            self.assertEqual(result.returncode, 0, result.stderr)
            loads = json.loads(result.stdout)["loads"]
            fetched = sum(len(files[name].encode()) for name in
                          ["index.html", "page.js", "program.js", "program.wasm"])
            self.assertEqual(len(loads), 2)
            for load in loads:
                self.assertEqual(load["bytes"], fetched)
                self.assertIsInstance(load["first_state_ms"], (int, float))
                self.assertGreater(load["first_state_ms"], 0)

    def test_a_missing_site_is_a_usage_error(self):
        result = subprocess.run(["node", str(common.BENCH_DIR / "web_load.mjs"), "/nonexistent"],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 2)


WEB_SITE = common.SOURCE_DIR / "build-web/site"


@unittest.skipUnless(shutil.which("node") and PLAYWRIGHT.is_file() and Path("/usr/bin/chromium").exists()
                     and (WEB_SITE / "index.html").is_file(),
                     "needs node, playwright-core in tests/web, Debian's chromium and the built site")
class WebIdleTest(unittest.TestCase):
    def test_reads_a_busy_share_for_each_screen_asked_for(self):
        result = subprocess.run(["node", str(common.BENCH_DIR / "web_idle.mjs"), str(WEB_SITE), "1",
                                 "start", "question"], capture_output=True, text=True, timeout=600)
        self.assertEqual(result.returncode, 0, result.stderr)
        busy = json.loads(result.stdout)["busy_percent"]
        self.assertEqual(sorted(busy), ["question", "start"])
        for screen, values in busy.items():
            self.assertEqual(len(values), 1, screen)
            # A share of the main thread's wall time.
            self.assertGreaterEqual(values[0], 0.0, screen)
            self.assertLessEqual(values[0], 100.0, screen)

    def test_an_unknown_screen_is_a_usage_error(self):
        result = subprocess.run(["node", str(common.BENCH_DIR / "web_idle.mjs"), str(WEB_SITE), "1",
                                 "nowhere"], capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 2)


if __name__ == "__main__":
    unittest.main()
