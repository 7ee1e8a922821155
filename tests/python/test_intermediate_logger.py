"""IntermediateLogger: a Python callable receives the arrays of the watched
operations from the executor's worker threads."""

import gc
import struct
import threading
import unittest
import weakref

import _tarsel_runtime
from test_profiler import run_on_worker, unraisable_errors
import _tarsel_test_hooks as hooks

IntermediateLogger = _tarsel_runtime.IntermediateLogger
CompileIdentifiers = _tarsel_runtime.CompileIdentifiers

REQUESTED_MESSAGE = "requested_intermediates cannot be None or empty"


def ids_tuple(ids):
    return (ids.id, ids.delegate_id)


def contents(array):
    """(str, values) of an _NDArray of float32 or uint8, or None."""
    if array is None:
        return None
    data = bytes(memoryview(array))
    if str(array).endswith("float32"):
        return str(array), struct.unpack(f"{len(data) // 4}f", data)
    return str(array), tuple(data)


class Recorder:
    def __init__(self):
        self.calls = []

    def __call__(self, values, kind, compile_ids):
        self.calls.append((values, kind, compile_ids, threading.get_ident()))


class ConstructionTest(unittest.TestCase):
    def test_refusals(self):
        ids = CompileIdentifiers(1)
        cases = [
            (([], print), {}, ValueError, REQUESTED_MESSAGE),
            ((None, print), {}, ValueError, REQUESTED_MESSAGE),
            (((ids,), print), {}, ValueError, REQUESTED_MESSAGE),
            (({ids}, print), {}, ValueError, REQUESTED_MESSAGE),
            (([ids, 1], print), {}, TypeError,
             "requested_intermediates must contain CompileIdentifiers objects"),
            (([ids],), {}, TypeError, "init() missing required argument 'callback' (position 2)"),
            ((), {"requested_intermediates": [ids]}, TypeError,
             "init() missing required argument 'callback' (position 1)"),
            (([ids], print, 1), {}, TypeError, "init() can't convert argument 'is_enabled' (position 3) to Bool"),
        ]
        for args, kwargs, error, message in cases:
            with self.subTest(message=message, args=args):
                with self.assertRaises(error) as raised:
                    IntermediateLogger(*args, **kwargs)
                self.assertEqual(str(raised.exception), message)

    def test_failed_reinitialisation_keeps_the_logger(self):
        logger = IntermediateLogger([CompileIdentifiers(4)], print, False)
        with self.assertRaises(ValueError):
            logger.__init__([], print)
        self.assertEqual((logger.is_enabled, [ids_tuple(i) for i in logger.requested_intermediates]),
                         (False, [(4, None)]))

    def test_properties(self):
        class ListSubclass(list):
            pass

        a, b = CompileIdentifiers(1), CompileIdentifiers(2, 9)
        cases = [
            (([a, CompileIdentifiers(1), b], print), {}, True, {(1, None), (2, 9)}),
            ((ListSubclass([b]), print, False), {}, False, {(2, 9)}),
            ((), {"requested_intermediates": [a], "callback": None, "is_enabled": True}, True, {(1, None)}),
        ]
        for args, kwargs, enabled, requested in cases:
            with self.subTest(requested=requested):
                logger = IntermediateLogger(*args, **kwargs)
                self.assertIs(logger.is_enabled, enabled)
                listed = logger.requested_intermediates
                self.assertIs(type(listed), list)
                self.assertEqual(len(listed), len(requested))
                self.assertEqual({ids_tuple(ids) for ids in listed}, requested)
                for ids in listed:
                    self.assertIs(type(ids), CompileIdentifiers)
                self.assertEqual(str(logger),
                                 f"IntermediateLogger(is_enabled={enabled}, "
                                 f"requested_intermediates={len(requested)})")
                # Every read makes new objects.
                self.assertIsNot(logger.requested_intermediates[0], listed[0])

    def test_reinitialisation_replaces_the_logger(self):
        logger = IntermediateLogger([CompileIdentifiers(1)], print)
        logger.__init__([CompileIdentifiers(5), CompileIdentifiers(6)], print, False)
        self.assertEqual((logger.is_enabled, {ids_tuple(i) for i in logger.requested_intermediates}),
                         (False, {(5, None), (6, None)}))

    def test_the_callable_is_released_with_the_logger(self):
        def callback(values, kind, compile_ids):
            pass

        reference = weakref.ref(callback)
        logger = IntermediateLogger([CompileIdentifiers(1)], callback)
        del callback
        gc.collect()
        self.assertIsNotNone(reference())
        del logger
        gc.collect()
        self.assertIsNone(reference())


class LoggingTest(unittest.TestCase):
    def test_watched_operation_values_arrive_from_a_worker_thread(self):
        recorder = Recorder()
        logger = IntermediateLogger([CompileIdentifiers(7)], recorder)
        run_on_worker(hooks.log_kernel_operands, logger, 7)

        self.assertEqual([kind for _, kind, _, _ in recorder.calls], ["input", "output"])
        for values, kind, compile_ids, thread in recorder.calls:
            self.assertIs(type(values), list)
            self.assertIs(type(compile_ids), CompileIdentifiers)
            self.assertEqual(ids_tuple(compile_ids), (7, None))
            self.assertNotEqual(thread, threading.get_ident())
        inputs, outputs = recorder.calls[0][0], recorder.calls[1][0]
        # Inputs by position; the image is None.
        self.assertEqual([contents(value) for value in inputs], [
            ("[2, 3], float32", (1, 2, 3, 4, 5, 6)),
            None,
            ("[3], uint8", (7, 8, 9)),
        ])
        for value in inputs[0], inputs[2]:
            self.assertIs(type(value), _tarsel_runtime._NDArray)
        # The runtime wrote new values into the input's buffer after the
        # first call; the arrays handed to Python kept what they showed.
        self.assertEqual([contents(value) for value in outputs],
                         [("[2, 3], float32", (-1, -2, -3, -4, -5, -6))])
        self.assertEqual(contents(inputs[0]), ("[2, 3], float32", (1, 2, 3, 4, 5, 6)))

    def test_callable_is_not_called(self):
        cases = [
            ("disabled", [CompileIdentifiers(7)], False),
            ("operation not watched", [CompileIdentifiers(8)], True),
            ("delegated operation", [CompileIdentifiers(7, 1)], True),
        ]
        for name, requested, enabled in cases:
            with self.subTest(name):
                recorder = Recorder()
                run_on_worker(hooks.log_kernel_operands, IntermediateLogger(requested, recorder, enabled), 7)
                self.assertEqual(recorder.calls, [])

    def test_failing_callables_do_not_reach_the_runtime(self):
        def failing(values, kind, compile_ids):
            raise RuntimeError(f"failed on {kind}")

        cases = [
            (failing, [(RuntimeError, "failed on input"), (RuntimeError, "failed on output")]),
            (None, [(TypeError, "'NoneType' object is not callable")] * 2),
        ]
        for callback, expected in cases:
            with self.subTest(callback=callback):
                with unraisable_errors() as errors:
                    run_on_worker(hooks.log_kernel_operands,
                                  IntermediateLogger([CompileIdentifiers(7)], callback), 7)
                self.assertEqual([(type(error), str(error)) for error in errors], expected)


if __name__ == "__main__":
    unittest.main()
