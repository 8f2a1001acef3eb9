"""Tests of the measuring harness itself: reading /proc, the medians and verdicts of the
table, the X11 helper against a real bare window in a real Xvfb, the driver against the real
game, and the browser-load script against a small site in headless Chromium. Nothing here
asserts a speed. Run with bench/run.sh --self-test (it builds the helpers first).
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
import results  # noqa: E402
import xdisplay  # noqa: E402

BUILD_BENCH = Path(os.environ.get("NUBELLO_BENCH_BUILD", common.SOURCE_DIR / "build-bench"))
GAME = Path(os.environ.get("NUBELLO_GAME", common.SOURCE_DIR / "build/nubello"))
HELPERS_BUILT = (BUILD_BENCH / "wait_drawn").is_file() and (BUILD_BENCH / "bare_window").is_file()
HAVE_X = shutil.which("Xvfb") is not None and shutil.which("xdotool") is not None


class ProcReadingTest(unittest.TestCase):
    STAT_TAIL = "S 1 2 3 0 -1 4194304 500 0 7 0 {utime} {stime} 0 0 20 0 3 0 100 1000 200"

    def test_cpu_ticks_sums_utime_and_stime_whatever_the_command_name(self):
        for name in ["nubello", "a b", "x) S 1 (y", "))", "(paren"]:
            with self.subTest(name=name):
                line = f"4242 ({name}) " + self.STAT_TAIL.format(utime=1234, stime=56)
                self.assertEqual(common.cpu_ticks(line), 1290)

    def test_cpu_ticks_of_this_process_agree_with_the_kernels_times(self):
        # Burn a little CPU so that the two fields are not both zero.
        total = 0
        for i in range(2_000_000):
            total += i * i
        ticks = common.cpu_ticks(Path("/proc/self/stat").read_text())
        times = os.times()
        expected = (times.user + times.system) * common.CLOCK_TICKS
        self.assertGreater(ticks, 0)
        self.assertAlmostEqual(ticks, expected, delta=3)

    def test_peak_rss_is_read_from_vmhwm_in_kib(self):
        status = "Name:\tnubello\nVmPeak:\t  900 kB\nVmHWM:\t  145592 kB\nVmRSS:\t  140000 kB\n"
        self.assertEqual(common.peak_rss_kib(status), 145592)

    def test_a_status_without_vmhwm_is_an_error_not_zero(self):
        with self.assertRaises(ValueError):
            common.peak_rss_kib("Name:\tkthreadd\nState:\tS (sleeping)\n")

    def test_peak_rss_of_this_process_is_at_least_its_current_rss(self):
        status = Path("/proc/self/status").read_text()
        rss = next(int(line.split()[1]) for line in status.splitlines() if line.startswith("VmRSS:"))
        self.assertGreaterEqual(common.peak_rss_kib(status), rss)


class RowTest(unittest.TestCase):
    def test_verdicts(self):
        cases = [
            # game values, reference values, target, expected ratio, verdict
            ([2.0, 4.0, 3.0], [50.0, 52.0, 48.0], 0.5, 0.06, "met"),
            ([25.0], [50.0], 0.5, 0.5, "met"),              # on the target meets it
            ([1500.0, 1600.0], [1000.0, 1000.0], 1.5, 1.55, "not met"),
            ([3.0, 5.0], [2.0, 2.0], None, 2.0, "-"),        # reported only
        ]
        for game, reference, target, ratio, verdict in cases:
            with self.subTest(game=game, reference=reference):
                row = results.Row("m", "%", game, reference, target)
                self.assertAlmostEqual(row.ratio, ratio, places=2)
                self.assertEqual(row.verdict, verdict)

    def test_even_counts_take_the_mean_of_the_middle_pair(self):
        row = results.Row("m", "ms", [1.0, 10.0, 2.0, 100.0], [4.0, 4.0], 1.5)
        self.assertEqual(row.game_median, 6.0)
        self.assertEqual(row.ratio, 1.5)

    def test_missing_numbers_give_no_verdict(self):
        for game, reference in [([], [1.0]), ([1.0], []), ([1.0], [0.0])]:
            with self.subTest(game=game, reference=reference):
                row = results.Row("m", "%", game, reference, 0.5)
                self.assertIsNone(row.ratio)
                self.assertEqual(row.verdict, "no data")

    def test_a_skipped_measure_says_why(self):
        row = results.Row("browser first load", "MB", [], [1.5], 1.0,
                          reference_label="1.5 MB budget", note="build-web/site not built")
        self.assertEqual(row.verdict, "skipped")
        self.assertIn("skipped (build-web/site not built)", results.format_table([row]))

    def test_tables_keep_one_cell_per_column(self):
        rows = [results.Row("CPU share: guide", "%", [1.0], [50.0], 0.5),
                results.Row("browser first state", "ms", [900.0], [1000.0], 1.0,
                            reference_label="1000 ms budget")]
        markdown = results.format_markdown(rows).splitlines()
        self.assertEqual(len({line.count("|") for line in markdown}), 1)
        plain = results.format_table(rows).splitlines()
        self.assertEqual(len(plain), 4)
        self.assertIn("0.02x", plain[2])
        self.assertIn("met", plain[2])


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
