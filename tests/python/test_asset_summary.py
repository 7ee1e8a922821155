"""The read-only summary of a model asset package's program."""

import json
import unittest

import _tarsel_runtime
import _tarsel_test_hooks as hooks

Summary = _tarsel_runtime.AIModelAssetSummary

FULL = {
    "version": "27.0",
    "functions": [
        {"name": "main", "inputs": [["x", "tensor<2xf32>"], ["y", "tensor<f16>"]],
         "states": [["s", "tensor<4xi8>"]], "outputs": [["z", "tensor<2xf32>"]]},
        {"name": "empty"},
        {"name": "main", "inputs": [["other", "i1"]]},
    ],
    "storage": [["f32", 3], ["i8", 1]],
    "compute": ["f32", "f16"],
    "operations": [["tarsel.add", 2], ["tarsel.mul", 7]],
}


def summary(**fields):
    return hooks.asset_summary(json.dumps(fields))


class SummaryTest(unittest.TestCase):
    def test_properties(self):
        s = summary(**FULL)
        self.assertIs(type(s), Summary)
        self.assertEqual(s._compatibility_version, "27.0")
        self.assertEqual(s.function_names, ["main", "empty", "main"])
        self.assertEqual(s.storage_types, [("f32", 3), ("i8", 1)])
        self.assertEqual(s.compute_types, ["f32", "f16"])
        self.assertEqual(s.operation_distribution, [("tarsel.add", 2), ("tarsel.mul", 7)])
        self.assertIsNot(s.function_names, s.function_names)

    def test_function_values_of_the_first_function_named(self):
        s = summary(**FULL)
        self.assertEqual(s.function_inputs("main"), [("x", "tensor<2xf32>"), ("y", "tensor<f16>")])
        self.assertEqual(s.function_states(function_name="main"), [("s", "tensor<4xi8>")])
        self.assertEqual(s.function_outputs("main"), [("z", "tensor<2xf32>")])
        for query in [s.function_inputs, s.function_states, s.function_outputs]:
            self.assertEqual(query("empty"), [])

    def test_unknown_function_and_bad_arguments(self):
        s = summary(**FULL)
        for query in [s.function_inputs, s.function_states, s.function_outputs]:
            with self.subTest(query=query.__name__):
                with self.assertRaises(KeyError) as caught:
                    query("y")
                self.assertEqual(caught.exception.args, ("No function named 'y'",))
                with self.assertRaisesRegex(TypeError, "String"):
                    query(1)
                with self.assertRaises(TypeError):
                    query()

    def test_text_form(self):
        self.assertEqual(str(summary(**FULL)), "\n".join([
            "AIModelAssetSummary:",
            "  _compatibility_version: 27.0",
            '  functions: ["main", "empty", "main"]',
            '  storage_types: ["(f32, 3)", "(i8, 1)"]',
            '  compute_types: ["f32", "f16"]',
            '  operation_distribution: ["(tarsel.add, 2)", "(tarsel.mul, 7)"]',
        ]))

    def test_empty_parts_have_no_lines(self):
        s = summary(functions=[{"name": "main"}])
        self.assertIsNone(s._compatibility_version)
        self.assertEqual((s.storage_types, s.compute_types, s.operation_distribution), ([], [], []))
        self.assertEqual(str(s), 'AIModelAssetSummary:\n  functions: ["main"]')
        self.assertEqual(str(summary()), "AIModelAssetSummary:\n  functions: []")

    def test_cannot_be_made_from_python(self):
        with self.assertRaisesRegex(TypeError, "cannot create '_tarsel_runtime.AIModelAssetSummary' instances"):
            Summary()
        with self.assertRaises(AttributeError):
            summary(**FULL).function_names = []


if __name__ == "__main__":
    unittest.main()
