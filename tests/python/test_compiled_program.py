"""A program compiled from the program dialect runs: the example program
written by hand in MLIR text, turned into a program file through the
compiler's function table, gives the outputs and state of the example
program made by the test builder."""

import asyncio
import os
import pathlib
import struct
import subprocess
import tempfile
import unittest

import _tarsel_runtime
import _tarsel_test_arrays as arrays
import _tarsel_test_hooks as hooks

MODULE = pathlib.Path(__file__).resolve().parent / "support" / "example_program.mlir"

# The inputs of examples/run_example.py.
X = [0.5, -1.25, 3.0, 65504.0, 1e-8, 2.0 / 3.0]


def float32_array(values):
    data = bytearray(struct.pack(f"{len(values)}f", *values))
    return _tarsel_runtime._NDArray(arrays.make_dlpack(data, (2, 3)), "bytes")


def run_main(path):
    """Outputs (as bytes and description) and the state after one call of
    `main` of the program at `path`."""
    function = _tarsel_runtime._AIModel(path).load_function("main")
    state = float32_array([0.0] * 6)

    async def call():
        return await function(inputs={"x": float32_array(X)}, state={"s": state})

    outputs = asyncio.run(call())
    return ({name: (str(array), bytes(memoryview(array))) for name, array in outputs.items()},
            bytes(memoryview(state)))


class CompiledProgramTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.compiled = pathlib.Path(self.directory.name) / "compiled.zulk"
        result = subprocess.run([os.environ["TARSEL_WRITE_PROGRAM"], str(MODULE), str(self.compiled)],
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_debug_info_file_lies_beside_the_program(self):
        self.assertTrue((pathlib.Path(self.directory.name) / "compiled.dbginfo").is_file())

    def test_main_computes_what_the_builder_made_example_computes(self):
        built = pathlib.Path(self.directory.name) / "built.zulk"
        hooks.write_example_program(str(built))
        compiled_outputs, compiled_state = run_main(self.compiled)
        built_outputs, built_state = run_main(built)
        self.assertEqual(list(compiled_outputs), ["y"])
        self.assertEqual(compiled_outputs["y"][0], "[2, 3], float16")
        self.assertEqual(compiled_outputs, built_outputs)
        self.assertEqual(compiled_state, built_state)
        self.assertEqual(compiled_state, struct.pack("6f", *X))

    def test_the_function_descriptor_names_inputs_outputs_and_state(self):
        function = _tarsel_runtime._AIModel(self.compiled).load_function("main")
        description = str(function.desc)
        self.assertIn('Inputs:  ["x"]', description)
        self.assertIn('Outputs: ["y"]', description)
        self.assertIn('States:  ["s"]', description)


if __name__ == "__main__":
    unittest.main()
