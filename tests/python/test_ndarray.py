"""_NDArray: intake from DLPack producers and NumPy-shaped arrays, the
buffer protocol, DLPack export and allocation from a descriptor."""

import contextlib
import ctypes
import io
import struct
import unittest

import _tarsel_runtime
import _tarsel_test_arrays as arrays
import _tarsel_test_hooks as hooks

NDArray = _tarsel_runtime._NDArray

# ---- DLPack structures, for reading exported capsules ----------------------


class DLDevice(ctypes.Structure):
    _fields_ = [("device_type", ctypes.c_int32), ("device_id", ctypes.c_int32)]


class DLDataType(ctypes.Structure):
    _fields_ = [("code", ctypes.c_uint8), ("bits", ctypes.c_uint8), ("lanes", ctypes.c_uint16)]


class DLTensor(ctypes.Structure):
    _fields_ = [
        ("data", ctypes.c_void_p),
        ("device", DLDevice),
        ("ndim", ctypes.c_int32),
        ("dtype", DLDataType),
        ("shape", ctypes.POINTER(ctypes.c_int64)),
        ("strides", ctypes.POINTER(ctypes.c_int64)),
        ("byte_offset", ctypes.c_uint64),
    ]


class DLManagedTensor(ctypes.Structure):
    pass


DLManagedTensor._fields_ = [
    ("dl_tensor", DLTensor),
    ("manager_ctx", ctypes.c_void_p),
    ("deleter", ctypes.CFUNCTYPE(None, ctypes.POINTER(DLManagedTensor))),
]


class DLPackVersion(ctypes.Structure):
    _fields_ = [("major", ctypes.c_uint32), ("minor", ctypes.c_uint32)]


class DLManagedTensorVersioned(ctypes.Structure):
    pass


DLManagedTensorVersioned._fields_ = [
    ("version", DLPackVersion),
    ("manager_ctx", ctypes.c_void_p),
    ("deleter", ctypes.CFUNCTYPE(None, ctypes.POINTER(DLManagedTensorVersioned))),
    ("flags", ctypes.c_uint64),
    ("dl_tensor", DLTensor),
]

capsule_get_pointer = ctypes.pythonapi.PyCapsule_GetPointer
capsule_get_pointer.restype = ctypes.c_void_p
capsule_get_pointer.argtypes = [ctypes.py_object, ctypes.c_char_p]
capsule_get_name = ctypes.pythonapi.PyCapsule_GetName
capsule_get_name.restype = ctypes.c_char_p
capsule_get_name.argtypes = [ctypes.py_object]
capsule_set_name = ctypes.pythonapi.PyCapsule_SetName
capsule_set_name.argtypes = [ctypes.py_object, ctypes.c_char_p]
USED_VERSIONED = b"used_dltensor_versioned"
USED_LEGACY = b"used_dltensor"


def capsule_name(capsule):
    return capsule_get_name(capsule).decode()


def read_capsule(capsule):
    """The tensor fields and element bytes of a fresh capsule."""
    name = capsule_name(capsule)
    pointer = capsule_get_pointer(capsule, name.encode())
    if name == "dltensor_versioned":
        managed = DLManagedTensorVersioned.from_address(pointer)
        header = {"version": (managed.version.major, managed.version.minor), "flags": managed.flags}
    else:
        managed = DLManagedTensor.from_address(pointer)
        header = {}
    t = managed.dl_tensor
    shape = [t.shape[i] for i in range(t.ndim)]
    strides = [t.strides[i] for i in range(t.ndim)]
    count = 1
    for extent in shape:
        count *= extent
    size = (count * t.dtype.bits * t.dtype.lanes + 7) // 8
    data = ctypes.string_at(t.data, size) if size else b""
    return dict(header, name=name, device=(t.device.device_type, t.device.device_id),
                dtype=(t.dtype.code, t.dtype.bits, t.dtype.lanes), shape=shape, strides=strides,
                byte_offset=t.byte_offset, data=data, managed=managed)


def consume(capsule):
    """Takes the capsule over as a consumer does and hands it back."""
    info = read_capsule(capsule)
    managed = info["managed"]
    capsule_set_name(capsule, USED_VERSIONED if info["name"] == "dltensor_versioned" else USED_LEGACY)
    managed.deleter(ctypes.pointer(managed))
    return info


def floats(*values):
    return bytearray(struct.pack(f"{len(values)}f", *values))


def array_bytes(array):
    return bytes(memoryview(array))


# ---- DLPack intake -----------------------------------------------------------

# (dtype, DLPack code, bits, element bytes of the sample [1, 2, 3] or as given)
DLPACK_TYPES = [
    ("bool", 6, 8, bytes([1, 0, 1])),
    ("int8", 0, 8, bytes([1, 0xFE, 3])),
    ("int16", 0, 16, struct.pack("3h", 1, -2, 3)),
    ("int32", 0, 32, struct.pack("3i", 1, -2, 3)),
    ("int64", 0, 64, struct.pack("3q", 1, -2, 3)),
    ("uint8", 1, 8, bytes([1, 2, 255])),
    ("uint16", 1, 16, struct.pack("3H", 1, 2, 65535)),
    ("uint32", 1, 32, struct.pack("3I", 1, 2, 3)),
    ("uint64", 1, 64, struct.pack("3Q", 1, 2, 3)),
    ("float8e5m2", 12, 8, bytes([0x3C, 0x40, 0x7C])),
    ("float8e4m3fn", 10, 8, bytes([0x38, 0x40, 0x7F])),
    ("float16", 2, 16, struct.pack("3e", 1.0, -2.5, 3.0)),
    ("float32", 2, 32, struct.pack("3f", 1.0, -2.5, 3.0)),
    ("float64", 2, 64, struct.pack("3d", 1.0, -2.5, 3.0)),
    ("bfloat16", 4, 16, bytes([0x80, 0x3F, 0x20, 0xC0, 0x40, 0x40])),
    ("cfloat16", 5, 32, struct.pack("6e", 1, 2, 3, 4, 5, 6)),
    ("cfloat32", 5, 64, struct.pack("6f", 1, 2, 3, 4, 5, 6)),
    ("cfloat64", 5, 128, struct.pack("6d", 1, 2, 3, 4, 5, 6)),
]


class DLPackIntakeTest(unittest.TestCase):
    def test_each_type_is_copied(self):
        for dtype, code, bits, data in DLPACK_TYPES:
            for versioned in (True, False):
                with self.subTest(dtype=dtype, versioned=versioned):
                    producer = arrays.make_dlpack(bytearray(data), (3,), code=code, bits=bits, versioned=versioned)
                    array = NDArray(producer, "bytes")
                    self.assertEqual((array.dtype, array.shape, array.strides), (dtype, (3,), (1,)))
                    self.assertEqual(array_bytes(array), data)
                    self.assertEqual(producer.deleter_calls, 1)

    def test_sub_byte_types(self):
        cases = [("int4", 0, 4, bytes([0x21, 0x03])), ("uint4", 1, 4, bytes([0xF1, 0x0E])),
                 ("uint1", 6, 1, bytes([0b101]))]
        for dtype, code, bits, data in cases:
            with self.subTest(dtype=dtype):
                array = NDArray(arrays.make_dlpack(bytearray(data), (3,), code=code, bits=bits), "bytes")
                self.assertEqual(array.dtype, dtype)
                view = memoryview(array)
                self.assertEqual(view.nbytes, (3 * bits + 7) // 8)
                self.assertEqual(bytes(view)[0] & ((1 << (3 * bits)) - 1 if 3 * bits < 8 else 0xFF), data[0])

    def test_data_is_copied(self):
        buffer = floats(1, 2, 3, 4, 5, 6)
        array = NDArray(arrays.make_dlpack(buffer, (2, 3)), backing="bytes")
        buffer[0:4] = struct.pack("f", 99)
        self.assertEqual(struct.unpack("6f", array_bytes(array)), (1, 2, 3, 4, 5, 6))
        self.assertEqual((array.shape, array.strides, str(array)), ((2, 3), (3, 1), "[2, 3], float32"))

    def test_strided_source_is_packed_row_major(self):
        # A transposed 3×2 view of a row-major 2×3 buffer.
        producer = arrays.make_dlpack(floats(1, 2, 3, 4, 5, 6), (3, 2), strides=(1, 3))
        array = NDArray(data=producer, backing="bytes")
        self.assertEqual(array.strides, (2, 1))
        self.assertEqual(struct.unpack("6f", array_bytes(array)), (1, 4, 2, 5, 3, 6))

    def test_negative_strides(self):
        producer = arrays.make_dlpack(floats(1, 2, 3), (3,), strides=(-1,), byte_offset=8)
        self.assertEqual(struct.unpack("3f", array_bytes(NDArray(producer, "bytes"))), (3, 2, 1))

    def test_compact_strides_take_the_block_copy(self):
        producer = arrays.make_dlpack(floats(1, 2, 3, 4), (2, 2), strides=(2, 1))
        self.assertEqual(struct.unpack("4f", array_bytes(NDArray(producer, "bytes"))), (1, 2, 3, 4))

    def test_exporter_without_max_version(self):
        producer = arrays.make_dlpack(floats(7), (1,), accepts_max_version=False, versioned=False)
        self.assertEqual(struct.unpack("f", array_bytes(NDArray(producer, "bytes"))), (7,))
        self.assertEqual(producer.deleter_calls, 1)

    def test_rank_zero_and_empty(self):
        scalar = NDArray(arrays.make_dlpack(floats(5), ()), "bytes")
        self.assertEqual((scalar.shape, scalar.strides), ((), ()))
        self.assertEqual(struct.unpack("f", array_bytes(scalar)), (5,))
        empty = NDArray(arrays.make_dlpack(bytearray(), (0, 3), null_data=True), "bytes")
        self.assertEqual((empty.shape, array_bytes(empty)), ((0, 3), b""))

    def test_unusable_producers_fall_through(self):
        cases = [
            dict(device=2),
            dict(lanes=2),
            dict(major=2),
            dict(raise_value_error=True),
        ]
        for options in cases:
            with self.subTest(options=options):
                producer = arrays.make_dlpack(floats(1, 2), (2,), **options)
                with self.assertRaises(TypeError) as raised:
                    NDArray(producer, "bytes")
                self.assertEqual(str(raised.exception), f"Unable to create NDArray from {producer}.")
                self.assertEqual(producer.deleter_calls, 0 if options.get("raise_value_error") else 1)
        with self.assertRaisesRegex(TypeError, r"^Unable to create NDArray from \[1, 2\]\.$"):
            NDArray([1, 2], "bytes")

    def test_bad_tensors_raise(self):
        big = 2**40
        cases = [
            (dict(shape=(2,), code=6, bits=16), TypeError, "DLPack data type (code 6, bits 16) is not supported."),
            (dict(shape=(2,), code=2, bits=8), TypeError, "DLPack data type (code 2, bits 8) is not supported."),
            (dict(shape=(2, -1)), ValueError, "DLPack tensor has a negative dimension."),
            (dict(shape=(big, big)), ValueError, "DLPack tensor size overflows."),
            (dict(shape=(2, 2), strides=(2**62, 1)), ValueError, "DLPack tensor stride overflows."),
            (dict(shape=(2,), ndim=-1), BufferError, "DLPack tensor has a negative number of dimensions."),
            (dict(shape=(2,), null_shape=True), BufferError, "DLPack tensor has no shape."),
            (dict(shape=(2,), null_data=True), BufferError, "DLPack tensor has no data."),
            (dict(shape=(2,), byte_offset=2**63), BufferError, "DLPack tensor byte offset is out of range."),
            (dict(shape=(2,), code=0, bits=4, strides=(2,)), BufferError,
             "Strided DLPack tensors of types narrower than a byte are not supported."),
        ]
        for options, error, message in cases:
            with self.subTest(message=message, options=options):
                producer = arrays.make_dlpack(floats(1, 2, 3, 4), **options)
                with self.assertRaises(error) as raised:
                    NDArray(producer, "bytes")
                self.assertEqual(str(raised.exception), message)
                self.assertEqual(producer.deleter_calls, 1)

    def test_argument_errors(self):
        with self.assertRaisesRegex(RuntimeError, "^Backing of kind 'heap' is not supported$"):
            NDArray(object(), "heap")
        with self.assertRaises(TypeError) as raised:
            NDArray(arrays.make_dlpack(floats(1), (1,)))
        self.assertEqual(str(raised.exception), "init() can't convert argument 'backing' (position 1) to String")
        with self.assertRaises(TypeError) as raised:
            NDArray()
        self.assertEqual(str(raised.exception), "init() missing required argument 'data' (position 1)")


# ---- NumPy-shaped intake -----------------------------------------------------


def numpy_array(dtype_name, itemsize, data, shape, **options):
    return arrays.make_array(bytearray(data), f"numpy.dtype[{dtype_name}]", itemsize, shape, **options)


class NumPyIntakeTest(unittest.TestCase):
    def test_int4_packs_low_nibbles(self):
        array = NDArray(numpy_array("int4", 1, bytes([1, 2, 3]), (3,)), "bytes")
        self.assertEqual(array.dtype, "int4")
        data = array_bytes(array)
        self.assertEqual(len(data), 2)
        self.assertEqual(data[0], 0x21)
        self.assertEqual(data[1] & 0x0F, 3)

    def test_each_dtype(self):
        cases = [
            ("bfloat16", 2, "bfloat16", bytes([0x80, 0x3F, 0x00, 0x40]), bytes([0x80, 0x3F, 0x00, 0x40])),
            ("float8_e4m3fn", 1, "float8e4m3fn", bytes([0x38, 0x40]), bytes([0x38, 0x40])),
            ("float8_e5m2", 1, "float8e5m2", bytes([0x3C, 0x7C]), bytes([0x3C, 0x7C])),
            ("float8_e8m0fnu", 1, "float8e8m0fn", bytes([0x7F, 0x80]), bytes([0x7F, 0x80])),
            # Sub-byte sources hold one element per byte; only the low bits count.
            ("float4_e2m1fn", 1, "float4e2m1fn", bytes([0x12, 0x0F]), bytes([0xF2])),
            ("int2", 1, "int2", bytes([0xFF, 0x01, 0x02, 0x00]), bytes([0b00100111])),
            ("uint2", 1, "uint2", bytes([3, 0, 1, 2]), bytes([0b10010011])),
            ("uint4", 1, "uint4", bytes([0x1F, 0x0E]), bytes([0xEF])),
        ]
        for name, itemsize, dtype, data, expected in cases:
            with self.subTest(dtype=name):
                count = len(data) // itemsize
                array = NDArray(numpy_array(name, itemsize, data, (count,)), "bytes")
                self.assertEqual((array.dtype, array.shape), (dtype, (count,)))
                self.assertEqual(array_bytes(array), expected)

    def test_strided_sources(self):
        # A transposed 3×2 view of a 2×3 bfloat16 buffer (byte strides).
        data = struct.pack("6H", 1, 2, 3, 4, 5, 6)
        array = NDArray(numpy_array("bfloat16", 2, data, (3, 2), strides=(2, 6)), "bytes")
        self.assertEqual(struct.unpack("6H", array_bytes(array)), (1, 4, 2, 5, 3, 6))
        # Every other byte of a uint4 buffer.
        array = NDArray(numpy_array("uint4", 1, bytes([1, 9, 2, 9, 3, 9]), (3,), strides=(2,)), "bytes")
        data = array_bytes(array)
        self.assertEqual((data[0], data[1] & 0x0F), (0x21, 0x03))

    def test_data_is_copied_and_rank_zero(self):
        buffer = bytearray([0x3C])
        source = arrays.make_array(buffer, "numpy.dtype[float8_e5m2]", 1, ())
        array = NDArray(source, "bytes")
        buffer[0] = 0
        self.assertEqual((array.shape, array.strides, array_bytes(array)), ((), (), bytes([0x3C])))

    def test_unsupported_dtype_is_reported(self):
        source = numpy_array("float32", 4, struct.pack("f", 1), (1,))
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            with self.assertRaises(TypeError) as raised:
                NDArray(source, "bytes")
        self.assertEqual(output.getvalue(), "dtype numpy.dtype[float32] is not supported\n")
        self.assertTrue(str(raised.exception).startswith("Unable to create NDArray from <numpy.ndarray object"))

    def test_impostors_are_refused(self):
        class Impostor(OSError):
            @property
            def dtype(self):
                return self.__cause__

        impostor_type = type("numpy.ndarray", (Impostor,), {})
        impostor = impostor_type()
        impostor.__cause__ = ValueError()
        cases = [
            type("numpy.ndarray", (), {})(),
            impostor,
            # The dtype's itemsize disagrees with the element size it stores.
            numpy_array("bfloat16", 2, bytes(4), (2,), reported_itemsize=4),
            numpy_array("bfloat16", 2, bytes(4), (2,), null_data=True),
        ]
        for source in cases:
            with self.subTest(source=type(source)):
                with self.assertRaisesRegex(TypeError, "^Unable to create NDArray from "):
                    NDArray(source, "bytes")
                self.assertEqual(hooks.convert("NumPyArray", source)[0], source is cases[-1])

    def test_element_size_must_match_the_dtype(self):
        with self.assertRaises(TypeError) as raised:
            NDArray(numpy_array("bfloat16", 4, bytes(8), (2,)), "bytes")
        self.assertEqual(str(raised.exception), "dtype numpy.dtype[bfloat16] has elements of 4 bytes, expected 2.")

    def test_array_object_readers(self):
        data = bytearray(range(14))
        source = arrays.make_array(data, "numpy.dtype[float16]", 2, (3, 2), strides=(2, 6), offset=2)
        plain = arrays.make_array(data, "numpy.dtype[float16]", 2, (3, 2), strides=(2, 6))
        ok, info = hooks.convert("NumPyArray", source)
        self.assertTrue(ok)
        _, plain_info = hooks.convert("NumPyArray", plain)
        self.assertEqual(info["data"] - plain_info["data"], 2)
        self.assertEqual((info["rank"], info["shape"], info["strides"]), (2, [3, 2], [2, 6]))
        self.assertEqual((info["element_size"], info["alignment"]), (2, 2))
        ok, info = hooks.convert("NumPyArray", arrays.make_array(bytearray(4), "numpy.dtype[x]", 4, ()))
        self.assertEqual((info["rank"], info["shape"], info["strides"]), (0, [], []))
        for other in (memoryview(b"ab"), [1, 2], NDArray(numpy_array("int4", 1, b"\1", (1,)), "bytes")):
            self.assertEqual(hooks.convert("NumPyArray", other), (False, None))


# ---- Buffer export -----------------------------------------------------------


class BufferTest(unittest.TestCase):
    def test_read_only_flat_bytes(self):
        array = NDArray(arrays.make_dlpack(floats(1, 2, 3, 4, 5, 6), (2, 3)), "bytes")
        view = memoryview(array)
        self.assertTrue(view.readonly)
        self.assertEqual((view.ndim, view.itemsize, view.nbytes, view.format), (1, 4, 24, "B"))
        self.assertIs(view.obj, array)
        self.assertEqual(hooks.request_buffer(array, False), 24)
        with self.assertRaisesRegex(BufferError, "^array buffer is not writable$"):
            hooks.request_buffer(array, True)

    def test_view_keeps_the_storage_after_reinitialisation(self):
        array = NDArray(arrays.make_dlpack(floats(1, 2, 3, 4), (4,)), "bytes")
        view = memoryview(array)
        array.__init__(arrays.make_dlpack(floats(9), (1,)), "bytes")
        self.assertEqual(array.shape, (1,))
        self.assertEqual(struct.unpack("4f", view.tobytes()), (1, 2, 3, 4))
        view.release()

    def test_sub_byte_length_is_the_packed_byte_count(self):
        array = NDArray(numpy_array("uint2", 1, bytes([1, 2, 3, 0, 1]), (5,)), "bytes")
        view = memoryview(array)
        self.assertEqual((view.itemsize, view.nbytes), (1, 2))
        data = bytes(view)
        # Bits past the last element are not part of any element.
        self.assertEqual((data[0], data[1] & 0b11), (0b00111001, 0b01))


# ---- DLPack export -----------------------------------------------------------


class DLPackExportTest(unittest.TestCase):
    def setUp(self):
        self.array = NDArray(arrays.make_dlpack(floats(1, 2, 3, 4, 5, 6), (2, 3)), "bytes")

    def test_capsule_forms(self):
        tensor = self.array.to_dlpack()
        self.assertEqual(tensor.__dlpack_device__(), (1, 0))
        cases = [
            ({}, "dltensor", None),
            ({"max_version": None}, "dltensor", None),
            ({"max_version": 3}, "dltensor", None),
            ({"max_version": (1, 0)}, "dltensor_versioned", (1, 1)),
            ({"max_version": [2, 0]}, "dltensor_versioned", (1, 1)),
            ({"copy": False}, "dltensor_versioned", (1, 1)),
            ({"stream": None, "dl_device": (1, 0)}, "dltensor", None),
        ]
        for kwargs, name, version in cases:
            with self.subTest(kwargs=kwargs):
                info = read_capsule(tensor.__dlpack__(**kwargs))
                self.assertEqual(info["name"], name)
                self.assertEqual(info.get("version"), version)
                if version:
                    self.assertEqual(info["flags"], 2)
                self.assertEqual(info["device"], (1, 0))
                self.assertEqual(info["dtype"], (2, 32, 1))
                self.assertEqual((info["shape"], info["strides"], info["byte_offset"]), ([2, 3], [3, 1], 0))
                self.assertEqual(struct.unpack("6f", info["data"]), (1, 2, 3, 4, 5, 6))

    def test_max_version_errors(self):
        tensor = self.array.to_dlpack()
        with self.assertRaises(BufferError) as raised:
            tensor.__dlpack__(max_version=(0, 9))
        self.assertEqual(str(raised.exception),
                         "__dlpack__(): the requested maximum DLPack major version (0) is not supported.")
        for bad in [("x", 1), ()]:
            with self.subTest(bad=bad):
                with self.assertRaisesRegex(TypeError, r"^max_version should be a tuple of integers\.$"):
                    tensor.__dlpack__(max_version=bad)

    def test_consumer_owns_a_private_copy(self):
        tensor = self.array.to_dlpack()
        capsule = tensor.__dlpack__(max_version=(1, 1))
        info = read_capsule(capsule)
        ctypes.memset(info["managed"].dl_tensor.data, 0, 24)
        self.assertEqual(struct.unpack("6f", array_bytes(self.array)), (1, 2, 3, 4, 5, 6))
        del tensor
        consume(capsule)
        self.assertEqual(capsule_name(capsule), "used_dltensor_versioned")
        legacy = self.array.to_dlpack().__dlpack__()
        consume(legacy)
        self.assertEqual(capsule_name(legacy), "used_dltensor")

    def test_round_trips(self):
        cases = [
            ("float32", arrays.make_dlpack(floats(1, 2), (2,))),
            ("uint1", arrays.make_dlpack(bytearray([0b1011]), (4,), code=6, bits=1)),
            ("int4", numpy_array("int4", 1, bytes([1, 0xF, 7]), (3,))),
            ("bool", arrays.make_dlpack(bytearray([1, 0]), (2,), code=6, bits=8)),
            ("bfloat16", numpy_array("bfloat16", 2, bytes([0x80, 0x3F]), (1,))),
        ]
        for dtype, source in cases:
            with self.subTest(dtype=dtype):
                array = NDArray(source, "bytes")
                again = NDArray(array.to_dlpack(), "bytes")
                self.assertEqual((again.dtype, again.shape), (dtype, array.shape))
                self.assertEqual(array_bytes(again), array_bytes(array))

    def test_types_without_dlpack_form(self):
        for name in ["int2", "uint2", "float4_e2m1fn", "float8_e8m0fnu"]:
            array = NDArray(numpy_array(name, 1, bytes([1]), (1,)), "bytes")
            with self.subTest(dtype=array.dtype):
                with self.assertRaises(RuntimeError) as raised:
                    array.to_dlpack()
                self.assertEqual(str(raised.exception), f"dtype {array.dtype} is not supported by DLPack")


# ---- Allocation from a descriptor ------------------------------------------------


class FromDescriptorTest(unittest.TestCase):
    def test_allocates_the_described_array(self):
        for dtype, shape in [("float32", [2, 3]), ("uint4", [5]), ("cfloat64", [])]:
            with self.subTest(dtype=dtype):
                array = NDArray.from_descriptor(hooks.ndarray_descriptor(dtype, shape))
                self.assertEqual((array.dtype, array.shape), (dtype, tuple(shape)))
        array = NDArray.from_descriptor(descriptor=hooks.ndarray_descriptor("int16", [4]))
        self.assertEqual(memoryview(array).nbytes, 8)

    def test_empty_array_exports_and_returns(self):
        array = NDArray.from_descriptor(hooks.ndarray_descriptor("float32", [0, 2]))
        again = NDArray(array.to_dlpack(), "bytes")
        self.assertEqual((again.shape, array_bytes(again)), ((0, 2), b""))

    def test_refusals(self):
        with self.assertRaises(TypeError) as raised:
            NDArray.from_descriptor()
        self.assertEqual(str(raised.exception),
                         "from_descriptor() can't convert argument 'descriptor' (position 0) to NDArrayDescriptor")
        with self.assertRaises(TypeError) as raised:
            NDArray.from_descriptor(3)
        self.assertEqual(str(raised.exception),
                         "from_descriptor() can't convert argument 'descriptor' (position 1) to NDArrayDescriptor")
        with self.assertRaisesRegex(ValueError, "^Cannot create NDArray from descriptor with dynamic shapes\\.$"):
            NDArray.from_descriptor(hooks.ndarray_descriptor("float32", [-1, 3]))


if __name__ == "__main__":
    unittest.main()
