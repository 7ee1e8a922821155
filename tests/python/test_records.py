"""The read-only record types: array and image descriptors, function
descriptors, compile identifiers and log events."""

import json
import unittest

import _tarsel_runtime
import _tarsel_test_hooks as hooks

NO_DELEGATE = 2**64 - 1


class NDArrayDescriptorTest(unittest.TestCase):
    def test_properties_and_text(self):
        cases = [
            ("float32", [1, 3], "[1, 3], float32, bytes"),
            ("int4", [], "[], int4, bytes"),
            ("bfloat16", [-1, 8], "[-1, 8], bfloat16, bytes"),
        ]
        for dtype, shape, text in cases:
            with self.subTest(dtype=dtype, shape=shape):
                descriptor = hooks.ndarray_descriptor(dtype, shape)
                self.assertIs(type(descriptor), _tarsel_runtime.NDArrayDescriptor)
                self.assertEqual(descriptor.shape, shape)
                self.assertEqual(descriptor.rank, len(shape))
                self.assertEqual(descriptor.dtype, dtype)
                self.assertEqual(descriptor.storage_kind, "bytes")
                self.assertEqual(str(descriptor), text)

    def test_shape_is_a_new_list_each_time(self):
        descriptor = hooks.ndarray_descriptor("float32", [2])
        shape = descriptor.shape
        shape.append(5)
        self.assertEqual(descriptor.shape, [2])
        self.assertIsNot(descriptor.shape, descriptor.shape)

    def test_read_only(self):
        descriptor = hooks.ndarray_descriptor("float32", [2])
        with self.assertRaises(AttributeError):
            descriptor.rank = 3


class ImageDescriptorTest(unittest.TestCase):
    def test_pixel_format_names(self):
        cases = [(0x42475241, "k32BGRA"), (0x20, "k32ARGB"), (0x18, "k24RGB"),
                 (0x79343230, "k420YpCbCr8Planar"), (0, "kUnknown"), (0x41524742, "kUnknown")]
        for code, name in cases:
            with self.subTest(code=hex(code)):
                descriptor = hooks.image_descriptor(480, 640, code)
                self.assertEqual(descriptor.pixel_format_type, name)
                self.assertEqual(str(descriptor), f"640x480, {name}")

    def test_size_and_hidden_fields(self):
        descriptor = hooks.image_descriptor(3, 5, 0x20, "zqpixelbuffer", [64, 32])
        self.assertEqual((descriptor.height, descriptor.width), (3, 5))
        self.assertEqual(str(descriptor), "5x3, k32ARGB")
        for hidden in ("backing", "row_alignments_per_plane"):
            self.assertFalse(hasattr(descriptor, hidden))
        self.assertTrue(repr(descriptor).startswith("<_tarsel_runtime.ImageDescriptor object at "))


class InferenceFunctionDescriptorTest(unittest.TestCase):
    def setUp(self):
        self.descriptor = hooks.function_descriptor("main", ["x", "image"], ["z"], ["s"])

    def test_names_and_text(self):
        d = self.descriptor
        self.assertIs(type(d), _tarsel_runtime.InferenceFunctionDescriptor)
        self.assertEqual((d.name, d.input_names, d.output_names, d.state_names), ("main", ["x", "image"], ["z"], ["s"]))
        self.assertEqual(str(d), 'main\n\tInputs:  ["x", "image"]\n\tOutputs: ["z"]\n\tStates:  ["s"]')
        self.assertIsNot(d.input_names, d.input_names)

    def test_without_states_and_with_escapes(self):
        d = hooks.function_descriptor("f", ['a"b', "c\\d"], [], [])
        self.assertEqual(d.state_names, [])
        self.assertEqual(str(d), 'f\n\tInputs:  ["a\\"b", "c\\\\d"]\n\tOutputs: []\n\tStates:  []')

    def test_value_descriptors(self):
        d = self.descriptor
        x = d.input_descriptor("x")
        self.assertIs(type(x), _tarsel_runtime.NDArrayDescriptor)
        self.assertEqual(str(x), "[2, 3], float32, bytes")
        image = d.input_descriptor(name="image")
        self.assertIs(type(image), _tarsel_runtime.ImageDescriptor)
        self.assertEqual(str(image), "640x480, k32BGRA")
        self.assertEqual(str(d.output_descriptor("z")), "[4], int8, bytes")
        self.assertEqual(str(d.state_descriptor("s")), "[8], float32, bytes")
        self.assertIsNot(d.input_descriptor("x"), x)

    def test_unknown_names(self):
        d = self.descriptor
        cases = [
            (d.input_descriptor, "z", "No input descriptor named: z"),
            (d.output_descriptor, "s", "No output descriptor named: s"),
            (d.state_descriptor, "x", "No state descriptor named: x"),
        ]
        for method, name, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(KeyError) as raised:
                    method(name)
                self.assertEqual(raised.exception.args, (message,))

    def test_argument_errors(self):
        with self.assertRaises(TypeError) as raised:
            self.descriptor.input_descriptor()
        self.assertEqual(str(raised.exception), "input_descriptor() can't convert argument 'name' (position 0) to String")
        with self.assertRaises(TypeError) as raised:
            self.descriptor.state_descriptor(3)
        self.assertEqual(str(raised.exception), "state_descriptor() can't convert argument 'name' (position 1) to String")


class CompileIdentifiersTest(unittest.TestCase):
    def test_construction(self):
        CompileIdentifiers = _tarsel_runtime.CompileIdentifiers
        cases = [
            (CompileIdentifiers(7), 7, None, "CompileIdentifiers(id=7, delegate_id=nil)"),
            (CompileIdentifiers(7, None), 7, None, "CompileIdentifiers(id=7, delegate_id=nil)"),
            (CompileIdentifiers(7, 3), 7, 3, "CompileIdentifiers(id=7, delegate_id=3)"),
            (CompileIdentifiers(identifier=0, delegate_id=2**63 - 1), 0, 2**63 - 1,
             f"CompileIdentifiers(id=0, delegate_id={2**63 - 1})"),
        ]
        for ids, identifier, delegate, text in cases:
            with self.subTest(text=text):
                self.assertEqual((ids.id, ids.delegate_id, str(ids)), (identifier, delegate, text))

    def test_identity_comparison(self):
        a = _tarsel_runtime.CompileIdentifiers(1)
        b = _tarsel_runtime.CompileIdentifiers(1)
        self.assertNotEqual(a, b)
        self.assertEqual(a, a)

    def test_refusals(self):
        CompileIdentifiers = _tarsel_runtime.CompileIdentifiers
        cases = [
            ((), {}, TypeError, "init() can't convert argument 'identifier' (position 0) to Int"),
            (("x",), {}, TypeError, "init() can't convert argument 'identifier' (position 1) to Int"),
            ((2**64,), {}, TypeError, "init() can't convert argument 'identifier' (position 1) to Int"),
            ((-1,), {}, ValueError, "init() identifier must not be negative"),
            ((1, -2), {}, ValueError, "init() delegate_id must not be negative"),
        ]
        for args, kwargs, error, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(error) as raised:
                    CompileIdentifiers(*args, **kwargs)
                self.assertEqual(str(raised.exception), message)

    def test_reinitialisation_replaces_the_value(self):
        ids = _tarsel_runtime.CompileIdentifiers(1, 2)
        ids.__init__(5)
        self.assertEqual((ids.id, ids.delegate_id), (5, None))


def event_json(**overrides):
    event = {
        "timestamp": 1234,
        "eventId": "Function Execute",
        "phase": {"compile": {}},
        "compileIds": {"id": 17, "delegateId": NO_DELEGATE},
        "data": {"interval": {"duration": 9}},
        "metadata": {},
        "activityId": {"code": 2, "instanceId": 3},
    }
    event.update(overrides)
    return json.dumps(event)


class LogEventTest(unittest.TestCase):
    def test_fields(self):
        event = hooks.log_event(event_json(metadata={"k": "v"}))
        self.assertIs(type(event), _tarsel_runtime.LogEvent)
        self.assertEqual(event.timestamp, 1234)
        self.assertEqual(event.event_id, "Function Execute")
        self.assertEqual(event.phase, "compile")
        self.assertEqual(event.data, "interval(duration: 9)")
        self.assertEqual(event.metadata, {"k": "v"})
        self.assertIsNot(event.metadata, event.metadata)
        ids = event.compile_ids
        self.assertIs(type(ids), _tarsel_runtime.CompileIdentifiers)
        self.assertEqual((ids.id, ids.delegate_id), (17, None))
        self.assertFalse(hasattr(event, "activity_id"))

    def test_text(self):
        event = hooks.log_event(event_json(phase={"inference": {}}, timestamp=2**64 - 1,
                                           compileIds={"id": 4, "delegateId": 5}))
        self.assertEqual(
            str(event),
            "ID: Function Execute\nPhase: inference\nData: interval(duration: 9)\n"
            f"Timestamp: {2**64 - 1}\nMetadata: {{}}\nCompileIds: CompileIdentifiers(id=4, delegate_id=5)",
        )
        self.assertEqual(event.timestamp, 2**64 - 1)

    def test_metadata_line_is_the_dict_text(self):
        event = hooks.log_event(event_json(metadata={"a": "1"}, phase={"load": {}}))
        self.assertIn("\nMetadata: {'a': '1'}\n", str(event))
        self.assertEqual(event.phase, "load")


if __name__ == "__main__":
    unittest.main()
