"""The editable metadata record of model asset packages."""

import math
import unittest

import _tarsel_runtime

Metadata = _tarsel_runtime.AIModelAssetMetadata


class TextAndDateTest(unittest.TestCase):
    def test_new_object_is_empty(self):
        m = Metadata("ignored", extra=1)
        self.assertEqual((m.author, m.license, m.model_description, m._producer), ("", "", "", ""))
        self.assertIsNone(m.creation_date)
        self.assertEqual(m.creator_defined_metadata, {})
        self.assertEqual(str(m), "AIModelAssetMetadata()")
        self.assertTrue(repr(m).startswith("<_tarsel_runtime.AIModelAssetMetadata object at "))

    def test_text_parts_in_order(self):
        m = Metadata()
        m.author = "A"
        m.license = "L"
        self.assertEqual(str(m), "AIModelAssetMetadata(author: A, license: L)")
        m._producer = "P"
        m.model_description = "D"
        m.author = ""
        self.assertEqual((m.author, m.model_description, m._producer), ("", "D", "P"))
        self.assertEqual(str(m), "AIModelAssetMetadata(license: L, description: D, producer: P)")

    def test_text_errors_leave_value(self):
        m = Metadata()
        m.author = "A"
        with self.assertRaisesRegex(AttributeError, "^attribute can't be removed$"):
            del m.author
        with self.assertRaises(TypeError) as caught:
            m.license = 3
        self.assertEqual(str(caught.exception), "can't convert value to String ")
        self.assertEqual((m.author, m.license), ("A", ""))
        with self.assertRaises(AttributeError):
            m.creator_defined_metadata = {}

    def test_creation_date(self):
        m = Metadata()
        for given, read in [(0, 0.0), (1.5, 1.5), (True, 1.0), (-86400, -86400.0)]:
            with self.subTest(given=given):
                m.creation_date = given
                self.assertEqual(m.creation_date, read)
                self.assertIs(type(m.creation_date), float)
        m.creation_date = 0
        self.assertEqual(str(m), "AIModelAssetMetadata(creation_date: 1970-01-01 00:00:00 +0000)")
        with self.assertRaises(TypeError) as caught:
            m.creation_date = [1]
        self.assertEqual(str(caught.exception), "can't convert value to Double? ")
        self.assertEqual(m.creation_date, 0.0)
        m.creation_date = None
        self.assertIsNone(m.creation_date)
        m.creation_date = 5
        del m.creation_date
        self.assertIsNone(m.creation_date)

    def test_dates_outside_the_calendar_are_kept_and_printed(self):
        for value in [math.inf, -math.inf, 1e300, 253402300800.0]:
            with self.subTest(value=value):
                m = Metadata()
                m.creation_date = value
                self.assertEqual(m.creation_date, value)
                self.assertEqual(str(m), f"AIModelAssetMetadata(creation_date: {value!r})")
        m = Metadata()
        m.creation_date = math.nan
        self.assertTrue(math.isnan(m.creation_date))
        self.assertEqual(str(m), "AIModelAssetMetadata(creation_date: nan)")

    def test_uninitialized_object_raises(self):
        empty = Metadata.__new__(Metadata)
        for use in [lambda: empty.author, lambda: setattr(empty, "author", "x"),
                    lambda: empty.creation_date, lambda: empty.creator_defined_metadata,
                    lambda: empty.set_custom("k", 1), lambda: empty.remove_custom("k")]:
            with self.assertRaisesRegex(TypeError, "AIModelAssetMetadata object is not initialized"):
                use()


class CustomValueTest(unittest.TestCase):
    def test_stored_cases(self):
        cases = [
            (True, True, bool), (False, False, bool), (1, 1, int), (1.0, 1.0, float),
            ("s", "s", str), ((1, "a"), [1, "a"], list), ([], [], list),
            ({"a": [{"b": 2.5}], "c": {}}, {"a": [{"b": 2.5}], "c": {}}, dict),
            (-(2**63), -(2**63), int),
        ]
        for given, read, kind in cases:
            with self.subTest(given=given):
                m = Metadata()
                m.set_custom("k", given)
                value = m.creator_defined_metadata["k"]
                self.assertIs(type(value), kind)
                self.assertEqual(value, read)

    def test_true_is_not_the_integer_one(self):
        m = Metadata()
        m.set_custom("b", True)
        m.set_custom(key="i", value=1)
        self.assertEqual(str(m), 'AIModelAssetMetadata(creator_defined_metadata: ["b": true, "i": 1])')

    def test_unsupported_values(self):
        class Text(str):
            pass

        class float32(float):  # a float scalar of another type, like NumPy's
            pass
        cases = [(float32(1.5), "float32"), (None, "NoneType"), (2**63, "int"), ({1: "a"}, "dict"), ([1, None], "NoneType"),
                 ({"a": (1, object())}, "object"), (b"x", "bytes"), (1j, "complex")]
        for value, name in cases:
            with self.subTest(value=value):
                m = Metadata()
                m.set_custom("kept", 1)
                with self.assertRaises(TypeError) as caught:
                    m.set_custom("k", value)
                self.assertEqual(
                    str(caught.exception),
                    "custom metadata value must be str, int, float, bool, list, tuple, or dict; "
                    f"got '{name}'")
                self.assertEqual(m.creator_defined_metadata, {"kept": 1})
        m = Metadata()
        m.set_custom("t", Text("sub"))
        self.assertEqual(m.creator_defined_metadata, {"t": "sub"})

    def test_self_containing_list_raises_recursion_error(self):
        loop = []
        loop.append(loop)
        m = Metadata()
        with self.assertRaises(RecursionError):
            m.set_custom("k", loop)
        self.assertEqual(m.creator_defined_metadata, {})

    def test_remove_and_replace(self):
        m = Metadata()
        m.set_custom("k", 1)
        m.set_custom("k", "two")
        self.assertEqual(m.creator_defined_metadata, {"k": "two"})
        m.remove_custom("missing")
        m.remove_custom(key="k")
        self.assertEqual(m.creator_defined_metadata, {})

    def test_argument_errors(self):
        m = Metadata()
        for call in [lambda: m.set_custom(), lambda: m.set_custom(1, 2), lambda: m.set_custom("k"),
                     lambda: m.remove_custom(), lambda: m.remove_custom(3)]:
            with self.assertRaises(TypeError):
                call()

    def test_returned_dict_is_a_copy(self):
        m = Metadata()
        m.set_custom("k", [1])
        m.creator_defined_metadata["k"].append(2)
        self.assertEqual(m.creator_defined_metadata, {"k": [1]})


if __name__ == "__main__":
    unittest.main()
