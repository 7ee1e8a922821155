"""_InferenceFunction: argument checks, awaited runs of the example program
(float32 input cast to a float16 output, the input kept in the state),
failures of the future, profiling, and many concurrent calls."""

import asyncio
import gc
import pathlib
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

import _tarsel_runtime
import _tarsel_test_arrays as arrays
import _tarsel_test_hooks as hooks

NDArray = _tarsel_runtime._NDArray
Profiler = _tarsel_runtime.Profiler

X = [0.5, -1.25, 3.0, 65504.0, 1e-8, 2.0 / 3.0]


def float32_array(values, shape=(2, 3)):
    return NDArray(arrays.make_dlpack(bytearray(struct.pack(f"{len(values)}f", *values)), shape), "bytes")


def as_float32(values):
    """The float32 roundings of Python floats."""
    return list(struct.unpack(f"{len(values)}f", struct.pack(f"{len(values)}f", *values)))


def as_float16(values):
    """The float16 roundings (to nearest, ties to even) of float32 values."""
    return list(struct.unpack(f"{len(values)}e", struct.pack(f"{len(values)}e", *as_float32(values))))


def values_of(array):
    data = bytes(memoryview(array))
    code = "e" if str(array).endswith("float16") else "f"
    return list(struct.unpack(f"{len(data) // struct.calcsize(code)}{code}", data))


def phase_recorder():
    """A list and the profiler's begin and end callbacks that append
    (kind, interval identifier, thread identifier) to it."""
    events = []
    lock = threading.Lock()
    counter = iter(range(1, 1 << 30))

    def begin(event):
        with lock:
            identifier = next(counter)
            events.append(("begin", identifier, threading.get_ident()))
        return identifier

    def end(event, identifier):
        with lock:
            events.append(("end", identifier, threading.get_ident()))

    return events, begin, end


class ExampleModel(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.path = pathlib.Path(self.directory.name) / "example.zulk"
        hooks.write_example_program(str(self.path))
        self.model = _tarsel_runtime._AIModel(self.path)
        self.function = self.model.load_function("main")

    def tearDown(self):
        self.directory.cleanup()

    def call(self, function=None, **kwargs):
        function = function or self.function

        async def run():
            return await function(**kwargs)

        return asyncio.run(run())


class CallTests(ExampleModel):
    def test_outputs_and_state(self):
        state = float32_array([0.0] * 6)
        outputs = self.call(inputs={"x": float32_array(X)}, state={"s": state})
        self.assertEqual(list(outputs), ["y"])
        self.assertEqual(str(outputs["y"]), "[2, 3], float16")
        self.assertEqual(values_of(outputs["y"]), as_float16(X))
        self.assertEqual(values_of(state), as_float32(X))

    def test_rounding_cases(self):
        # Ties to even, the largest half, subnormals and values that vanish.
        cases = [1.0 + 2 ** -11, 1.0 + 3 * 2 ** -11, 65504.0, 2 ** -24, 2 ** -25, -2 ** -14]
        outputs = self.call(inputs={"x": float32_array(cases)}, state={"s": float32_array([0.0] * 6)})
        self.assertEqual(values_of(outputs["y"]), [1.0, 1.0 + 2 ** -9, 65504.0, 2 ** -24, 0.0, -2 ** -14])

    def test_temporary_inputs_outlive_the_call(self):
        async def run():
            futures = []
            for i in range(20):
                # Nothing but the call refers to the input array.
                futures.append(self.function(inputs={"x": float32_array([float(i)] * 6)},
                                             state={"s": float32_array([0.0] * 6)}))
                gc.collect()
            return await asyncio.gather(*futures)

        results = asyncio.run(run())
        for i, outputs in enumerate(results):
            self.assertEqual(values_of(outputs["y"]), [float(i)] * 6)

    def test_state_shared_with_another_array_is_copied_first(self):
        # The same array as input and state: the run writes a private copy
        # of the state, and the input it reads stays as it was.
        array = float32_array(X)
        outputs = self.call(inputs={"x": array}, state={"s": array})
        self.assertEqual(values_of(outputs["y"]), as_float16(X))
        self.assertEqual(values_of(array), as_float32(X))

    def test_concurrent_calls(self):
        async def run():
            calls = []
            for i in range(1000):
                x = [float(i % 97) + j / 8 for j in range(6)]
                state = float32_array([0.0] * 6)
                calls.append((x, state, self.function(inputs={"x": float32_array(x)}, state={"s": state})))
            results = await asyncio.gather(*(future for _, _, future in calls))
            return [(x, state, outputs) for (x, state, _), outputs in zip(calls, results)]

        for x, state, outputs in asyncio.run(run()):
            self.assertEqual(values_of(outputs["y"]), as_float16(x))
            self.assertEqual(values_of(state), as_float32(x))

    def test_profiler_receives_phase_intervals_from_workers(self):
        events, begin, end = phase_recorder()

        function = self.model.load_function("main", profiler=Profiler(None, begin, end))
        # Loading reports its own interval; the load waits for it unlocked.
        self.assertEqual([kind for kind, _, _ in events], ["begin", "end"])
        events.clear()
        self.call(function, inputs={"x": float32_array(X)}, state={"s": float32_array([0.0] * 6)})
        begins = {identifier for kind, identifier, _ in events if kind == "begin"}
        ends = {identifier for kind, identifier, _ in events if kind == "end"}
        self.assertTrue(begins)
        self.assertEqual(begins, ends)
        self.assertNotIn(threading.get_ident(), {thread for _, _, thread in events})


class InterpreterExitTests(ExampleModel):
    def test_exit_with_calls_in_flight(self):
        # Calls still running when the interpreter exits must neither crash
        # nor hang it: their completion is dropped.
        script = (
            "import asyncio, struct, sys\n"
            "import _tarsel_runtime as r, _tarsel_test_arrays as a\n"
            "f = r._AIModel(sys.argv[1]).load_function('main')\n"
            "def array():\n"
            "    return r._NDArray(a.make_dlpack(bytearray(struct.pack('6f', *range(6))), (2, 3)), 'bytes')\n"
            "async def start():\n"
            "    return [f(inputs={'x': array()}, state={'s': array()}) for _ in range(200)]\n"
            "futures = asyncio.run(start())\n"
            "print('started', len(futures))\n"
        )
        result = subprocess.run([sys.executable, "-c", script, str(self.path)], capture_output=True, text=True,
                                timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, "started 200\n")


class ArgumentTests(ExampleModel):
    def test_argument_errors(self):
        x = float32_array(X)
        s = float32_array([0.0] * 6)
        cases = [
            ((x,), {"inputs": {"x": x}, "state": {}}, RuntimeError,
             "Positional arguments are not supported. Use keyword arguments."),
            ((x,), {"bogus": 1}, RuntimeError, "Positional arguments are not supported. Use keyword arguments."),
            ((), {"bogus": 1}, TypeError, "Unexpected keyword argument: 'bogus'."),
            ((), {"state": {}}, RuntimeError, "Missing required 'inputs' dictionary parameter."),
            ((), {"inputs": [x], "state": {}}, TypeError, "'inputs' parameter must be a dictionary."),
            ((), {"inputs": {1: x}, "state": {}}, RuntimeError, "Key for 'inputs' dict must be a string."),
            ((), {"inputs": {"x": [1.0]}}, TypeError, "Input 'x' must be an NDArray."),
            ((), {"inputs": {"x": s.shape}, "state": {}}, TypeError, "Input 'x' must be an NDArray."),
            ((), {"inputs": {"x": x}}, RuntimeError, "Missing required 'state' dictionary parameter."),
            ((), {"inputs": {"x": x}, "state": 3}, TypeError, "'state' parameter must be a dictionary."),
            ((), {"inputs": {"x": x}, "state": {2: s}}, RuntimeError, "Key for 'state' dict must be a string."),
            ((), {"inputs": {"x": x}, "state": {"s": 7}}, TypeError, "Invalid state value for key 's'"),
            ((), {"inputs": {"x": x}, "state": {"s": self.model}}, TypeError, "Output backing must be NDArray."),
        ]
        for args, kwargs, error, message in cases:
            with self.subTest(message=message, kwargs=kwargs):
                with self.assertRaises(error) as raised:
                    self.start(args, kwargs)
                self.assertEqual(str(raised.exception), message)
        self.assertEqual(values_of(s), [0.0] * 6)

    def start(self, args, kwargs):
        """Calls the function on a running loop without awaiting."""
        async def run():
            return self.function(*args, **kwargs)

        return asyncio.run(run())

    def test_call_without_running_loop_raises(self):
        with self.assertRaisesRegex(RuntimeError, "^Failed to create future.$"):
            self.function(inputs={"x": float32_array(X)}, state={"s": float32_array([0.0] * 6)})


class FailureTests(ExampleModel):
    def test_failures_reject_the_future(self):
        x = float32_array(X)
        s = float32_array([0.0] * 6)
        cases = [
            ({"inputs": {}, "state": {"s": s}}, KeyError, "x"),
            ({"inputs": {"x": x}, "state": {}}, KeyError, "Missing state view for s."),
            ({"inputs": {"x": x, "z": x}, "state": {"s": s}}, RuntimeError,
             "z is not a declared input of this function."),
            ({"inputs": {"x": float32_array([1.0, 2.0, 3.0], (3,))}, "state": {"s": s}}, RuntimeError,
             "x has an invalid shape: [3], expected: [2, 3]"),
        ]
        for kwargs, error, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(error) as raised:
                    self.call(**kwargs)
                self.assertEqual(raised.exception.args, (message,))
        self.assertEqual(values_of(s), [0.0] * 6)


class IntermediateLoggerTests(ExampleModel):
    def test_callback_receives_the_watched_operation_arrays(self):
        calls = []

        def callback(values, kind, compile_ids):
            calls.append(([(str(v), values_of(v)) for v in values], kind, (compile_ids.id, compile_ids.delegate_id),
                          threading.get_ident()))

        logger = _tarsel_runtime.IntermediateLogger([_tarsel_runtime.CompileIdentifiers(1)], callback)
        function = self.model.load_function("main", intermediate_logger=logger)
        self.call(function, inputs={"x": float32_array(X)}, state={"s": float32_array([0.0] * 6)})
        self.assertEqual([call[:3] for call in calls], [
            ([("[2, 3], float32", as_float32(X))], "input", (1, None)),
            ([("[2, 3], float16", as_float16(X))], "output", (1, None)),
        ])
        self.assertNotIn(threading.get_ident(), {call[3] for call in calls})


if __name__ == "__main__":
    unittest.main()
