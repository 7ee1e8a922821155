"""The example script runs the example program cleanly: it loads the
program, calls its function and logs nothing at error severity."""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

import _tarsel_test_hooks as hooks

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "examples" / "run_example.py"


class ExampleScriptTest(unittest.TestCase):
    def test_runs_without_errors_in_the_log(self):
        with tempfile.TemporaryDirectory() as directory:
            program = pathlib.Path(directory) / "cast.zulk"
            hooks.write_example_program(str(program))
            result = subprocess.run([sys.executable, str(SCRIPT), str(program)], capture_output=True,
                                    text=True, timeout=120, env=dict(os.environ))
        self.assertEqual(result.returncode, 0, result.stderr)
        log = result.stderr.splitlines()
        # The load is logged; nothing is logged as an error.
        self.assertIn("QUIB [default]: Loading function 'main'", log)
        self.assertEqual([line for line in log if line.startswith("QUIB [error]")], [])
        self.assertIn("output y: [2, 3], float16", result.stdout)


if __name__ == "__main__":
    unittest.main()
