"""_AIModel: loading a program synchronously and as a future, its function
names and debug information, and loading inference functions."""

import asyncio
import json
import pathlib
import tempfile
import unittest

import _tarsel_runtime
import _tarsel_test_hooks as hooks

AIModel = _tarsel_runtime._AIModel


def write_example(directory):
    path = pathlib.Path(directory) / "example.zulk"
    hooks.write_example_program(str(path))
    return path


class BadPath:
    """A path argument whose str() raises."""

    def __str__(self):
        raise ValueError("no text for this path")


class AIModelTests(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.path = write_example(self.directory.name)
        self.missing = str(pathlib.Path(self.directory.name) / "missing.zulk")

    def tearDown(self):
        self.directory.cleanup()

    def test_constructor_accepts_str_path_and_keyword(self):
        for argument in ([str(self.path)], [self.path]):
            with self.subTest(argument=argument):
                self.assertEqual(AIModel(*argument).function_names, ["main"])
        self.assertEqual(AIModel(path=str(self.path)).function_names, ["main"])

    def test_str_lists_function_names(self):
        self.assertEqual(str(AIModel(self.path)), "Function Names:\n\tmain")

    def test_load_future_gives_a_model(self):
        async def load():
            return await AIModel.load(self.path)

        model = asyncio.run(load())
        self.assertIsInstance(model, AIModel)
        self.assertEqual(model.function_names, ["main"])

    def test_missing_file_raises_the_same_error_both_ways(self):
        with self.assertRaises(RuntimeError) as synchronous:
            AIModel(self.missing)

        async def load():
            return await AIModel.load(self.missing)

        with self.assertRaises(RuntimeError) as asynchronous:
            asyncio.run(load())
        self.assertTrue(str(synchronous.exception))
        self.assertEqual(str(asynchronous.exception), str(synchronous.exception))

    def test_failing_str_of_path_raises_that_error(self):
        with self.assertRaisesRegex(ValueError, "^no text for this path$"):
            AIModel(BadPath())

        async def load():
            return AIModel.load(BadPath())

        with self.assertRaisesRegex(ValueError, "^no text for this path$"):
            asyncio.run(load())

    def test_load_without_running_loop_raises(self):
        with self.assertRaisesRegex(RuntimeError, "^Failed to create future.$"):
            AIModel.load(self.path)

    def test_argument_errors(self):
        model = AIModel(self.path)
        cases = [
            (AIModel, (), {}, "init() missing required argument 'path' (position 1)"),
            (model.load_function, (), {},
             "load_function() can't convert argument 'function_name' (position 0) to String"),
            (model.load_function, (), {"function_name": b"main"},
             "load_function() can't convert argument 'function_name' (position 0) to String"),
            (model.load_function, (b"main",), {},
             "load_function() can't convert argument 'function_name' (position 1) to String"),
            (AIModel.load_with_specialization, (self.missing,), {},
             "load_with_specialization() missing required argument 'options' (position 2)"),
        ]
        for function, args, kwargs, message in cases:
            with self.subTest(message=message, args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as raised:
                    function(*args, **kwargs)
                self.assertEqual(str(raised.exception), message)

    def test_load_with_specialization_always_raises(self):
        with self.assertRaisesRegex(RuntimeError, "specialization is not supported"):
            AIModel.load_with_specialization(self.missing, {})

    def test_load_function(self):
        model = AIModel(self.path)
        function = model.load_function("main")
        self.assertEqual(type(function).__name__, "_InferenceFunction")
        self.assertEqual(function.desc.name, "main")
        self.assertEqual(function.desc.input_names, ["x"])
        self.assertEqual(function.desc.output_names, ["y"])
        self.assertEqual(function.desc.state_names, ["s"])

    def test_unknown_function_is_none(self):
        self.assertIsNone(AIModel(self.path).load_function("nope"))

    def test_logger_and_profiler_of_other_types_count_as_absent(self):
        model = AIModel(self.path)
        function = model.load_function("main", intermediate_logger=3, profiler="x")
        self.assertEqual(function.desc.name, "main")

    def test_debug_infos_are_json_records(self):
        records = json.loads(AIModel(self.path)._debug_infos)
        self.assertIsInstance(records, list)
        for record in records:
            self.assertEqual(set(record), {"identifier", "operations"})

    def test_inference_function_cannot_be_instantiated(self):
        function_type = type(AIModel(self.path).load_function("main"))
        with self.assertRaises(TypeError):
            function_type()


if __name__ == "__main__":
    unittest.main()
