"""Awaited calls on either path, run by test_call_paths in a child process
whose TARSEL_SHORT_RUN_LIMIT_US fixes the path: "0" hands every call to the
executor; a limit far above the example's run makes every call after the
first run in place, its future complete on return."""

import asyncio
import os
import unittest

import _tarsel_runtime
from test_inference import X, ExampleModel, as_float16, as_float32, float32_array, phase_recorder, values_of

IN_PLACE = os.environ.get("TARSEL_SHORT_RUN_LIMIT_US") != "0"


class CallPathTests(ExampleModel):
    def warm(self, function=None):
        """One awaited call, after which the function has a finished run."""
        self.call(function, inputs={"x": float32_array(X)}, state={"s": float32_array([0.0] * 6)})

    def test_first_call_goes_to_the_executor(self):
        async def run():
            future = self.function(inputs={"x": float32_array(X)}, state={"s": float32_array([0.0] * 6)})
            done_at_return = future.done()
            return done_at_return, await future

        done_at_return, outputs = asyncio.run(run())
        self.assertFalse(done_at_return)
        self.assertEqual(values_of(outputs["y"]), as_float16(X))

    def test_later_calls_take_the_chosen_path(self):
        self.warm()

        async def run():
            state = float32_array([0.0] * 6)
            future = self.function(inputs={"x": float32_array(X)}, state={"s": state})
            done_at_return = future.done()
            return done_at_return, await future, state

        done_at_return, outputs, state = asyncio.run(run())
        self.assertEqual(done_at_return, IN_PLACE)
        self.assertEqual(list(outputs), ["y"])
        self.assertEqual(str(outputs["y"]), "[2, 3], float16")
        self.assertEqual(values_of(outputs["y"]), as_float16(X))
        self.assertEqual(values_of(state), as_float32(X))

    def test_thousand_concurrent_calls(self):
        self.warm()

        async def run():
            calls = []
            for i in range(1000):
                x = [float(i % 89) - j / 4 for j in range(6)]
                state = float32_array([float(i)] * 6)
                future = self.function(inputs={"x": float32_array(x)}, state={"s": state})
                calls.append((x, state, future, future.done()))
                if i % 7 == 0:
                    await asyncio.sleep(0)
            results = await asyncio.gather(*(future for _, _, future, _ in calls))
            return [(x, state, done, outputs) for (x, state, _, done), outputs in zip(calls, results)]

        results = asyncio.run(run())
        self.assertEqual(len(results), 1000)
        self.assertEqual([done for _, _, done, _ in results], [IN_PLACE] * 1000)
        for x, state, _, outputs in results:
            self.assertEqual(values_of(outputs["y"]), as_float16(x))
            self.assertEqual(values_of(state), as_float32(x))

    def test_failures_reject_the_future_alike(self):
        self.warm()
        x = float32_array(X)
        s = float32_array([0.0] * 6)
        # The third call has more elements than any finished run: whatever
        # the limit, it goes to the executor.
        cases = [
            ({"inputs": {}, "state": {"s": s}}, KeyError, "x", IN_PLACE),
            ({"inputs": {"x": x}, "state": {}}, KeyError, "Missing state view for s.", IN_PLACE),
            ({"inputs": {"x": x, "z": x}, "state": {"s": s}}, RuntimeError,
             "z is not a declared input of this function.", False),
            ({"inputs": {"x": float32_array([1.0, 2.0, 3.0], (3,))}, "state": {"s": s}}, RuntimeError,
             "x has an invalid shape: [3], expected: [2, 3]", IN_PLACE),
        ]
        for kwargs, error, message, in_place in cases:
            with self.subTest(message=message):
                async def run():
                    future = self.function(**kwargs)
                    done_at_return = future.done()
                    try:
                        await future
                    except Exception as raised:
                        return done_at_return, raised
                    return done_at_return, None

                done_at_return, raised = asyncio.run(run())
                self.assertEqual(done_at_return, in_place)
                self.assertIs(type(raised), error)
                self.assertEqual(raised.args, (message,))
        self.assertEqual(values_of(s), [0.0] * 6)

    def test_argument_errors_raise_before_any_run(self):
        self.warm()
        s = float32_array([0.0] * 6)

        async def run():
            return self.function(inputs={"x": [1.0]}, state={"s": s})

        with self.assertRaises(TypeError) as raised:
            asyncio.run(run())
        self.assertEqual(str(raised.exception), "Input 'x' must be an NDArray.")
        self.assertEqual(values_of(s), [0.0] * 6)

    def test_state_shared_with_the_input_is_copied_first(self):
        self.warm()
        array = float32_array(X)
        outputs = self.call(inputs={"x": array}, state={"s": array})
        self.assertEqual(values_of(outputs["y"]), as_float16(X))
        self.assertEqual(values_of(array), as_float32(X))

    def test_profiler_and_logger_callbacks_are_delivered(self):
        events, begin, end = phase_recorder()
        logged = []

        def log(values, kind, compile_ids):
            logged.append(([(str(v), values_of(v)) for v in values], kind))

        logger = _tarsel_runtime.IntermediateLogger([_tarsel_runtime.CompileIdentifiers(1)], log)
        function = self.model.load_function("main", profiler=_tarsel_runtime.Profiler(None, begin, end),
                                            intermediate_logger=logger)
        self.warm(function)
        events.clear()
        logged.clear()
        outputs = self.call(function, inputs={"x": float32_array(X)}, state={"s": float32_array([0.0] * 6)})
        self.assertEqual(values_of(outputs["y"]), as_float16(X))
        begins = [identifier for kind, identifier, _ in events if kind == "begin"]
        ends = [identifier for kind, identifier, _ in events if kind == "end"]
        self.assertTrue(begins)
        self.assertEqual(sorted(begins), sorted(ends))
        self.assertEqual(logged, [
            ([("[2, 3], float32", as_float32(X))], "input"),
            ([("[2, 3], float16", as_float16(X))], "output"),
        ])


if __name__ == "__main__":
    unittest.main()
