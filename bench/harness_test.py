"""Tests of the measuring harness itself: reading /proc, the medians and verdicts of the
table, the targets and README's table of them, and the command line. The tests against real
programs (an Xvfb, the game, headless Chromium) are in bench/harness_live_test.py. Nothing
here asserts a speed. Run with bench/run.sh --self-test (it builds the helpers first), or
with python3 bench/harness_test.py, which runs both files the same way.
"""
from __future__ import annotations

import os
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import common  # noqa: E402
import measure  # noqa: E402
import results  # noqa: E402
import targets  # noqa: E402
from readme_table import README, TABLE_HEADER, readme_disagreements, readme_rows  # noqa: E402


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



class TargetsTest(unittest.TestCase):
    def test_a_row_takes_its_own_target_else_its_familys(self):
        self.assertEqual(targets.target_for("CPU share: guide").measure, "CPU share")
        self.assertEqual(targets.target_for("browser first load").measure, "browser first load")
        # A measure that begins like another is not of its family without the ": ".
        self.assertEqual(targets.target_for("browser first visit, all bytes sent").measure,
                         "browser first visit, all bytes sent")

    def test_a_measure_without_a_target_is_an_error_not_a_pass(self):
        for measure_name in ["CPU", "CPU share guide", "cpu share: guide", "disk: start screen"]:
            with self.subTest(measure=measure_name):
                with self.assertRaises(KeyError):
                    targets.target_for(measure_name)

    def test_a_budget_is_shown_in_its_unit(self):
        self.assertEqual(targets.Target("m", 1.0, 0.5, "MB").reference_label, "0.5 MB budget")
        self.assertEqual(targets.Target("m", 1.0, 2000, "ms").reference_label, "2000 ms budget")
        self.assertEqual(targets.Target("m", 0.5).reference_label, "")

    def test_every_row_of_the_run_is_judged_by_the_table(self):
        recorder = common.Recorder()
        for run in range(3):
            for key, subject in [("cpu:start", "game"), ("cpu:start", "bare"),
                                 ("startup", "game"), ("startup", "bare"),
                                 ("memory", "game"), ("memory", "bare"),
                                 ("frame:BM_Guide", "bench"), ("frame:BM_BareClearAndPresent", "bench"),
                                 ("web:bytes", "page"), ("web:wire_bytes", "page"),
                                 ("web:first_state", "page"), ("web:busy:guide", "page")]:
                recorder.add(key, subject, run, 10.0 + run, "x")
        rows = measure.build_rows(recorder, ["start"], "")
        families = set()
        for row in rows:
            with self.subTest(measure=row.measure):
                target = targets.target_for(row.measure)
                families.add(target.measure)
                self.assertEqual(row.target, target.ratio)
                self.assertEqual(row.reference_label, target.reference_label)
                if target.budget is not None:
                    self.assertEqual(row.reference, [target.budget])
        self.assertEqual(families, {target.measure for target in targets.TARGETS})


class ReadmeTargetsTest(unittest.TestCase):
    def test_readme_states_the_targets_of_targets_py(self):
        self.assertEqual(readme_disagreements(README.read_text(encoding="utf-8")), [])

    def test_each_kind_of_disagreement_is_caught(self):
        text = README.read_text(encoding="utf-8")
        row = next(line for line in text.splitlines() if line.startswith("| browser first load |"))
        cpu = next(line for line in text.splitlines() if line.startswith("| CPU share: guide |"))
        target = targets.target_for("CPU share: guide")
        other_ratio = f"≤ {target.ratio * 10:g}×"
        cells = cpu.split("|")
        cells[5] = f" {other_ratio} "
        budget = targets.target_for("browser first load").reference_label
        verdict_flipped = cpu.replace("| not met |", "| met |") if "| not met |" in cpu \
            else cpu.replace("| met |", "| not met |")
        # Each change, and the words of the disagreement it must give.
        mutations = {
            "another target": (text.replace(cpu, "|".join(cells)), f"README {other_ratio}"),
            "another budget": (text.replace(row, row.replace(budget, "9.5 MB budget")),
                               "README '9.5 MB budget'"),
            "a target left out": ("\n".join(line for line in text.splitlines()
                                             if not line.startswith("| CPU share: ")),
                                  "CPU share: in targets.py, not in README's table"),
            "an unknown measure": (text.replace(cpu, cpu.replace("CPU share: guide", "disk: guide")),
                                   "disk: guide: no target"),
            "a wrong verdict": (text.replace(cpu, verdict_flipped), "README says"),
        }
        for what, (changed, words) in mutations.items():
            with self.subTest(what=what):
                self.assertNotEqual(changed, text)
                found = readme_disagreements(changed)
                self.assertTrue(any(words in line for line in found), found)

    def test_the_table_is_read_whole(self):
        rows = readme_rows(README.read_text(encoding="utf-8"))
        self.assertIn("start-up to drawn window", [row["measure"] for row in rows])
        self.assertGreaterEqual(len(rows), len(targets.TARGETS))
        with self.assertRaises(ValueError):
            readme_rows(TABLE_HEADER + "\n|---|\n| a | b |\n")


class CommandLineTest(unittest.TestCase):
    def test_measure_py_still_answers_help_with_its_options(self):
        result = subprocess.run([sys.executable, str(common.BENCH_DIR / "measure.py"), "--help"],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        for option in ["--game", "--build-bench", "--out", "--chart", "--web-site", "--rounds",
                       "--startup-runs", "--web-runs", "--web-idle-runs", "--all",
                       "--total-rounds"]:
            self.assertIn(option, result.stdout)


class RecordScriptTest(unittest.TestCase):
    def test_a_row_count_that_is_not_whole_sessions_is_refused_before_building(self):
        for arguments in [["--rows"], ["--rows", "0"], ["--rows", "100"], ["--rows", "abc"],
                          ["--rows", "-80"], ["--rows=1e6"], ["--rows", "080"],
                          ["--rows", "80000080"], ["--rows", "99999999999999999999"]]:
            with self.subTest(arguments=arguments):
                result = subprocess.run(["bash", str(common.BENCH_DIR / "record.sh"), *arguments],
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("--rows", result.stderr)
                self.assertNotIn("cmake", result.stderr.lower())


if __name__ == "__main__":
    # Every test of the harness, as bench/run.sh --self-test runs them.
    unittest.main(module=None, argv=[sys.argv[0], "discover", "-s", str(common.BENCH_DIR),
                                     "-p", "*_test.py", *sys.argv[1:]])
