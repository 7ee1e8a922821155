"""Profiler: Python callables receive the runtime's profiling events from
the executor's worker threads."""

import contextlib
import subprocess
import sys
import threading
import unittest

import _tarsel_runtime
import _tarsel_test_hooks as hooks

Profiler = _tarsel_runtime.Profiler


def run_on_worker(start, *arguments):
    """Starts native work that calls `finished` when done and waits for it;
    fails the test with the native error, if any."""
    done = threading.Event()
    errors = []

    def finished(error):
        errors.append(error)
        done.set()

    start(*arguments, finished)
    if not done.wait(60):
        raise AssertionError("the worker did not finish")
    if errors[0] is not None:
        raise AssertionError(errors[0])


@contextlib.contextmanager
def unraisable_errors():
    """Collects the errors reported as unraisable meanwhile."""
    collected = []
    previous = sys.unraisablehook
    sys.unraisablehook = lambda report: collected.append(report.exc_value)
    try:
        yield collected
    finally:
        sys.unraisablehook = previous


class Recorder:
    """Records every callback as (kind, event id, phase, data, thread, id);
    begin returns what `begin_result` gives for the begin's index."""

    def __init__(self, begin_result=lambda index: index + 100):
        self.calls = []
        self.begin_result = begin_result
        self.begins = 0

    def event(self, event):
        self.calls.append(("event", event, threading.get_ident(), None))

    def begin(self, event):
        self.calls.append(("begin", event, threading.get_ident(), None))
        self.begins += 1
        return self.begin_result(self.begins - 1)

    def end(self, event, interval_id):
        self.calls.append(("end", event, threading.get_ident(), interval_id))

    def summary(self):
        return [(kind, event.event_id, event.phase, interval_id) for kind, event, _, interval_id in self.calls]


class ProfilerTest(unittest.TestCase):
    def test_enabled_unless_every_callable_is_none(self):
        f = lambda *arguments: None
        cases = [
            ((), {}, False),
            ((None, None, None), {}, False),
            ((f,), {}, True),
            ((None, f), {}, True),
            ((), {"on_log_event_end": f}, True),
            # Surplus arguments are ignored.
            ((None, None, None, f), {"other": f}, False),
        ]
        for args, kwargs, enabled in cases:
            with self.subTest(args=args, kwargs=kwargs):
                self.assertEqual(str(Profiler(*args, **kwargs)), f"Profiler(is_enabled={enabled})")

    def test_reinitialisation_replaces_the_profiler(self):
        profiler = Profiler(print)
        profiler.__init__()
        self.assertEqual(str(profiler), "Profiler(is_enabled=False)")

    def test_phase_intervals_and_events_arrive_from_a_worker_thread(self):
        recorder = Recorder()
        profiler = Profiler(recorder.event, recorder.begin, recorder.end)
        run_on_worker(hooks.run_profiled_function, profiler)
        self.assertEqual(recorder.summary(), [
            ("begin", "Function Load", "load", None),
            ("end", "Function Load", "load", 100),
            ("begin", "Function Execute", "inference", None),
            ("end", "Function Execute", "inference", 101),
            ("event", "Hook Event", "inference", None),
        ])
        threads = {thread for _, _, thread, _ in recorder.calls}
        self.assertNotIn(threading.get_ident(), threads)
        for kind, event, _, _ in recorder.calls:
            self.assertIs(type(event), _tarsel_runtime.LogEvent)
        # An end carries the begin's event for a later timestamp.
        begin, end = recorder.calls[2][1], recorder.calls[3][1]
        self.assertEqual((end.event_id, end.data, end.compile_ids.id, end.compile_ids.delegate_id),
                         (begin.event_id, "empty()", begin.compile_ids.id, None))
        self.assertGreaterEqual(end.timestamp, begin.timestamp)
        single = recorder.calls[4][1]
        self.assertEqual((single.data, single.compile_ids.id), ("interval(duration: 42)", 3))

    def test_begin_results_become_the_identifier_of_the_end(self):
        class NotANumber:
            pass

        cases = [
            (7, 7),
            (0, 0),
            (2**63 - 1, 2**63 - 1),
            (2.7, 2),
            ("12", 12),
            (None, None),
            ("x", None),
            (NotANumber(), None),
            (-5, None),
            (2**64, None),
        ]
        for result, expected in cases:
            with self.subTest(result=result):
                recorder = Recorder(lambda index: result)
                with unraisable_errors():
                    run_on_worker(hooks.run_profiled_function, Profiler(None, recorder.begin, recorder.end))
                ends = [interval_id for kind, _, _, interval_id in recorder.calls if kind == "end"]
                self.assertEqual(ends, [expected, expected])

    def test_failing_callables_are_reported_and_do_not_reach_the_runtime(self):
        def failing_begin(event):
            raise ValueError("begin failed")

        ends = []
        with unraisable_errors() as errors:
            # on_log_event is None: calling it fails inside Python too.
            run_on_worker(hooks.run_profiled_function,
                          Profiler(None, failing_begin, lambda event, interval_id: ends.append(interval_id)))
        self.assertEqual(ends, [None, None])
        self.assertEqual([type(error) for error in errors], [ValueError, ValueError, TypeError])
        self.assertEqual(str(errors[0]), "begin failed")
        # Nothing is left pending for the next call on this thread.
        self.assertEqual(str(Profiler()), "Profiler(is_enabled=False)")

    def test_only_a_begin_callable(self):
        recorder = Recorder()
        with unraisable_errors() as errors:
            run_on_worker(hooks.run_profiled_function, Profiler(on_log_event_begin=recorder.begin))
        self.assertEqual([kind for kind, _, _, _ in recorder.calls], ["begin", "begin"])
        # Each end and the single event call None.
        self.assertEqual([type(error) for error in errors], [TypeError] * 3)

    def test_called_on_a_thread_that_holds_the_lock(self):
        # A failing callable, with and without an unrelated error pending on
        # the calling thread: the pending error survives the call unchanged.
        def failing(event):
            seen.append((event.event_id, threading.get_ident()))
            raise ValueError("callable failed")

        for pending in None, "earlier error":
            with self.subTest(pending=pending):
                seen = []
                with unraisable_errors() as errors:
                    if pending is None:
                        self.assertIsNone(hooks.report_event_here(Profiler(failing), pending))
                    else:
                        with self.assertRaises(RuntimeError) as raised:
                            hooks.report_event_here(Profiler(failing), pending)
                        self.assertEqual(str(raised.exception), pending)
                self.assertEqual(seen, [("Here Event", threading.get_ident())])
                self.assertEqual([str(error) for error in errors], ["callable failed"])

    def test_interpreter_exit_waits_for_a_callback_in_progress(self):
        # The callable is still running on a worker when the interpreter
        # exits; it is let go only by an exit callback that runs before the
        # module's own. Exit waits for it, so it finishes, and later calls
        # stay out of the finalising interpreter.
        script = (
            "import atexit, threading\n"
            "import _tarsel_runtime, _tarsel_test_hooks as hooks\n"
            "inside, exiting = threading.Event(), threading.Event()\n"
            "def on_log_event(event):\n"
            "    print('started', event.event_id, flush=True)\n"
            "    inside.set()\n"
            "    exiting.wait()\n"
            "    print('finished', flush=True)\n"
            "ignore = lambda *arguments: None\n"
            "profiler = _tarsel_runtime.Profiler(on_log_event, ignore, ignore)\n"
            "atexit.register(exiting.set)\n"
            "hooks.run_profiled_function(profiler, ignore)\n"
            "inside.wait()\n"
            "print('exiting', flush=True)\n"
        )
        result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
        self.assertEqual((result.returncode, result.stdout.splitlines()),
                         (0, ["started Hook Event", "exiting", "finished"]), result.stderr)


if __name__ == "__main__":
    unittest.main()
