"""The binding layer: handles, errors, conversions, the argument parser and
capsules, driven through the test hooks."""

import subprocess
import sys
import threading
import unittest
import weakref

import _tarsel_test_hooks as hooks

MISSING = object()


class Raising:
    def __str__(self):
        raise ValueError("no text")


class ObjectHandleTest(unittest.TestCase):
    def test_missing_attribute_gives_nothing_and_no_error(self):
        self.assertEqual(hooks.attribute(Raising(), "absent"), (False, None, False))
        self.assertEqual(hooks.attribute("ab", "upper")[0:1], (True,))

    def test_description_of_raising_str_is_empty_with_error_pending(self):
        self.assertEqual(hooks.describe(Raising()), ("", True))
        self.assertEqual(hooks.describe(12), ("12", False))

    def test_text_keeps_embedded_nul_and_refuses_lone_surrogates(self):
        self.assertEqual(hooks.convert("String", "a\0b"), (True, "a\0b"))
        self.assertEqual(hooks.convert("String", "\udc80"), (False, None))
        self.assertEqual(hooks.convert("String", b"bytes"), (False, None))

    def test_last_handle_released_on_a_worker_thread(self):
        class Payload:
            pass

        payload = Payload()
        alive = weakref.ref(payload)
        done = threading.Event()
        hooks.release_on_worker(payload, done)
        del payload
        self.assertTrue(done.wait(60))
        self.assertIsNone(alive())


class CustomValueError(ValueError):
    pass


class ErrorTest(unittest.TestCase):
    def test_fetch_records_kind_and_message(self):
        cases = [
            (lambda: int("x"), "value", "invalid literal for int() with base 10: 'x'", ValueError),
            (lambda: {}["k"], "key", "'k'", KeyError),
            (lambda: 1 / 0, "zeroDivision", "division by zero", ZeroDivisionError),
            (lambda: open("/nonexistent/x"), "fileNotFound", "[Errno 2] No such file or directory: '/nonexistent/x'", FileNotFoundError),
        ]
        for function, kind, message, cls in cases:
            with self.subTest(kind=kind):
                self.assertEqual(hooks.fetch_error(function), (kind, message, cls, False))

    def test_subclass_has_no_kind_but_matches(self):
        def raise_custom():
            raise CustomValueError("custom")

        self.assertEqual(hooks.fetch_error(raise_custom), (None, "custom", CustomValueError, False))
        self.assertTrue(hooks.error_matches(raise_custom, "value"))
        self.assertFalse(hooks.error_matches(raise_custom, "key"))

    def test_unprintable_exception_gets_the_unknown_message(self):
        class Unprintable(Exception):
            def __str__(self):
                raise RuntimeError("no")

        def raise_unprintable():
            raise Unprintable()

        self.assertEqual(
            hooks.fetch_error(raise_unprintable), (None, "An unknown Python error occurred", Unprintable, False)
        )

    def test_nothing_pending_fetches_nothing(self):
        self.assertIsNone(hooks.fetch_error(lambda: None))

    def test_entry_points_raise_the_record(self):
        cases = [("type", TypeError), ("buffer", BufferError), ("isDirectory", IsADirectoryError),
                 ("eof", EOFError), ("stopIteration", StopIteration), ("timeout", TimeoutError)]
        for kind, cls in cases:
            with self.subTest(kind=kind):
                with self.assertRaises(cls) as raised:
                    hooks.raise_error(kind, "message text")
                self.assertIs(type(raised.exception), cls)
                self.assertEqual(str(raised.exception), "message text")

    def test_other_native_errors_become_runtime_errors(self):
        with self.assertRaisesRegex(RuntimeError, "^native failure: boom$"):
            hooks.raise_error("not-a-kind", "boom")

    def test_message_stops_at_nul(self):
        with self.assertRaisesRegex(ValueError, "^abc$"):
            hooks.raise_error("value", "abc\0def")


class ConversionTest(unittest.TestCase):
    def test_table(self):
        class Floaty:
            def __float__(self):
                return 2.5

        cases = [
            ("Int", 2**63 - 1, (True, 2**63 - 1)),
            ("Int", -(2**63), (True, -(2**63))),
            ("Int", 2**63, (False, None)),
            ("Int", True, (True, 1)),
            ("Int", "12", (True, 12)),
            ("Int", 2.7, (True, 2)),
            ("Int", "x", (False, None)),
            ("Int", None, (False, None)),
            ("Double", "12", (True, 12.0)),
            ("Double", Floaty(), (True, 2.5)),
            ("Double", [], (False, None)),
            ("Float", 1e300, (True, float("inf"))),
            ("Float", 0.1, (True, 0.10000000149011612)),
            ("Bool", True, (True, True)),
            ("Bool", 1, (False, None)),
            ("Bool", None, (False, None)),
            ("Optional<Int>", None, (True, None)),
            ("Optional<Int>", "x", (True, None)),
            ("Optional<Int>", 4, (True, 4)),
            ("Array<Int>", [1, 2], (True, [1, 2])),
            ("Array<Int>", (1, 2), (True, [1, 2])),
            ("Array<Int>", range(3), (True, [0, 1, 2])),
            ("Array<Int>", "12", (True, [1, 2])),
            ("Array<Int>", {1: 2}, (False, None)),
            ("Array<Int>", [1, "a"], (False, None)),
            ("Dictionary<String, Int>", {"a": 1}, (True, {"a": 1})),
            ("Dictionary<String, Int>", {1: 1}, (False, None)),
            ("Dictionary<String, Int>", [("a", 1)], (False, None)),
            ("TextDictionary", {1: "x"}, (False, None)),
            ("TextDictionary", {"k": [1]}, (True, {"k": [1]})),
            ("Objects", (1, "a"), (True, [1, "a"])),
            ("List", (1,), (False, None)),
            ("List", [3], (True, [3])),
        ]
        for kind, value, expected in cases:
            with self.subTest(kind=kind, value=value):
                self.assertEqual(hooks.convert(kind, value), expected)

    def test_list_subclass_is_a_list(self):
        class MyList(list):
            pass

        self.assertEqual(hooks.convert("List", MyList([1])), (True, [1]))

    def test_self_containing_list_fails_instead_of_overflowing(self):
        nested = [[], [[]]]
        self.assertEqual(hooks.convert("Nested", nested), (True, 3))
        loop = []
        loop.append(loop)
        self.assertEqual(hooks.convert("Nested", loop), (False, None))
        self.assertEqual(hooks.convert("Nested", [[loop], []]), (False, None))

    def test_unreadable_sequence_item_fails_the_conversion(self):
        class Broken:
            def __len__(self):
                return 2

            def __getitem__(self, index):
                if index == 1:
                    raise IndexError("gone")
                return 1

        self.assertEqual(hooks.convert("Array<Int>", Broken()), (False, None))

    def test_capsules(self):
        named = hooks.make_capsule("dltensor")
        self.assertEqual(hooks.convert("Capsule", named), (True, ("dltensor", True)))
        other = hooks.make_capsule("other")
        self.assertEqual(hooks.convert("Capsule", other), (True, ("other", False)))
        unnamed = hooks.make_capsule(None)
        self.assertEqual(hooks.convert("Capsule", unnamed), (True, (None, False)))
        self.assertEqual(hooks.convert("Capsule", {}), (False, None))
        self.assertEqual(hooks.convert("Capsule", 3), (False, None))


class AssignTest(unittest.TestCase):
    def test_writes_into_existing_objects(self):
        target = [0, 0]
        hooks.assign("Array<Int>", (4, 5), target)
        self.assertEqual(target, [4, 5])
        target = bytearray(2)
        hooks.assign("Array<Int>", [6, 7], target)
        self.assertEqual(target, bytearray([6, 7]))
        target = {"old": 1}
        hooks.assign("Dictionary<String, Int>", {"a": 2}, target)
        self.assertEqual(target, {"a": 2})
        target = [0]
        hooks.assign("Optional<Array<Int>>", [9], target)
        self.assertEqual(target, [9])

    def test_boxed_value_replaced_in_place(self):
        import _tarsel_runtime

        target = _tarsel_runtime.CompileIdentifiers(1)
        hooks.assign("CompileIdentifiers", _tarsel_runtime.CompileIdentifiers(8, 9), target)
        self.assertEqual((target.id, target.delegate_id), (8, 9))

    def test_native_caller_faults_stop_the_process(self):
        cases = [
            ("hooks.assign('Array<Int>', [1, 2], [0])",
             "Can't assign array with 2 elements to list with 1 elements."),
            ("hooks.assign('Array<Int>', [1], 5)", "Can't assign array to non-sequence Python object int."),
            ("hooks.assign('Dictionary<String, Int>', {}, [])",
             "Can't assign dictionary to Python object of type list."),
            ("hooks.assign('Optional<Array<Int>>', None, [])", "Can't assign nil value to Python object."),
            ("import _tarsel_runtime as m; hooks.assign('CompileIdentifiers', m.CompileIdentifiers(1), [])",
             "Can't assign value of type CompileIdentifiers to Python object of type list"),
        ]
        for code, message in cases:
            with self.subTest(message=message):
                result = subprocess.run(
                    [sys.executable, "-c", "import _tarsel_test_hooks as hooks\n" + code],
                    capture_output=True, text=True, check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(f"Fatal error: {message}\n", result.stderr)


class ArgumentParserTest(unittest.TestCase):
    def test_messages(self):
        cases = [
            ("load()", [("mixed", "path", None)], (), None,
             "load() missing required argument 'path' (position 1)"),
            ("load()", [("mixed", "path", "String")], (), None,
             "load() can't convert argument 'path' (position 0) to String"),
            ("f()", [("positional", None, None), ("mixed", "path", "String")], (1,), None,
             "f() can't convert argument 'path' (position 1) to String"),
            ("f()", [("positional", None, None)], (), None, "f() missing required argument at position 1"),
            ("f()", [("positional", None, None), ("positional", None, None), ("positional", None, "Int")],
             (1, 2, "x"), None, "f() can't convert argument at position 3 to Int"),
            ("f()", [("keyword", "n", "Int")], (), {"n": "x"}, "f() can't convert argument 'n' to Int"),
            ("f()", [("keyword", "n", None)], (5,), None, "f() missing required argument 'n'"),
            ("f()", [("mixed", "n", "Int", 3)], ("x",), None,
             "f() can't convert argument 'n' (position 1) to Int"),
            ("f()", [("positional", None, None), ("mixed", "n", "Int")], (1,), {"n": "x"},
             "f() can't convert argument 'n' (position 1) to Int"),
        ]
        for name, steps, args, kwargs, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(TypeError) as raised:
                    hooks.parse(name, steps, args, kwargs)
                self.assertEqual(str(raised.exception), message)

    def test_values_defaults_and_index(self):
        cases = [
            # A keyword wins and leaves the positional for the next parse.
            ([("mixed", "path", "String"), ("positional", None, None)], ("p",), {"path": "k"}, ["k", "p", 1]),
            ([("mixed", "n", "Int", 7)], (), None, [7, 0]),
            ([("mixed", "n", None, "d")], (), None, ["d", 0]),
            # Surplus positionals and unknown keywords are ignored.
            ([("positional", None, "Int")], (4, 5, 6), {"other": 1}, [4, 1]),
            ([("keyword", "Path", None, None), ("keyword", "path", None)], (), {"path": 1}, [None, 1, 0]),
        ]
        for steps, args, kwargs, expected in cases:
            with self.subTest(steps=steps):
                self.assertEqual(hooks.parse("f()", steps, args, kwargs), expected)


if __name__ == "__main__":
    unittest.main()
