"""Runs the checks of call_paths.py in child processes, once with every call
handed to the executor and once with the calls after the first run in place
(the path is fixed by the child's TARSEL_SHORT_RUN_LIMIT_US)."""

import os
import pathlib
import subprocess
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent


class CallPathsTest(unittest.TestCase):
    def run_checks(self, limit):
        environment = dict(os.environ, TARSEL_SHORT_RUN_LIMIT_US=limit)
        result = subprocess.run([sys.executable, "-m", "unittest", "-v", "call_paths"], cwd=HERE,
                                env=environment, capture_output=True, text=True, timeout=240)
        self.assertEqual(result.returncode, 0, result.stderr)
        # Every check ran.
        self.assertIn("Ran 7 tests", result.stderr)

    def test_every_call_on_the_executor(self):
        self.run_checks("0")

    def test_calls_after_the_first_in_place(self):
        self.run_checks("10000000")


if __name__ == "__main__":
    unittest.main()
