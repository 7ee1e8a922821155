"""Arrays the runtime allocates show only zero bytes where nothing was
written: arrays from a descriptor, the unused bits after narrow elements and
the padding between aligned rows of model outputs, read through the buffer
protocol. Before each allocation, arrays of the same size full of other
bytes are made and dropped, so that memory handed out without clearing
would show them."""

import asyncio
import pathlib
import struct
import tempfile
import unittest

import _tarsel_runtime
import _tarsel_test_arrays as arrays
import _tarsel_test_hooks as hooks

NDArray = _tarsel_runtime._NDArray

MIB = 1 << 20


def leave_stale_memory(nbytes, rounds=3):
    """Makes and drops uint8 arrays of `nbytes` bytes, all 0xA5."""
    for _ in range(rounds):
        array = NDArray(arrays.make_dlpack(bytearray(b"\xa5" * nbytes), (nbytes,), code=1, bits=8), "bytes")
        del array


def first_nonzero(data):
    """The position of the first byte that is not zero; None when all are."""
    data = bytes(data)
    rest = data.lstrip(b"\0")
    return None if not rest else len(data) - len(rest)


def float32_array(values, shape):
    data = bytearray(struct.pack(f"{len(values)}f", *values))
    return NDArray(arrays.make_dlpack(data, shape), "bytes")


class FromDescriptorTest(unittest.TestCase):
    def test_fresh_arrays_read_as_zeros(self):
        # (dtype, shape, bytes): 1 MiB in two element sizes, and 4-bit
        # elements whose last byte has an unused upper half.
        cases = [
            ("uint8", [MIB], MIB),
            ("float32", [512, 512], MIB),
            ("int4", [7], 4),
            ("int4", [3, 5], 8),
            ("uint4", [1], 1),
        ]
        for dtype, shape, nbytes in cases:
            with self.subTest(dtype=dtype, shape=shape):
                leave_stale_memory(nbytes)
                array = NDArray.from_descriptor(hooks.ndarray_descriptor(dtype, shape))
                data = memoryview(array)
                self.assertEqual(data.nbytes, nbytes)
                self.assertIsNone(first_nonzero(data))


class ModelOutputTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.path = pathlib.Path(self.directory.name) / "cast.zulk"

    def tearDown(self):
        self.directory.cleanup()

    def test_unused_bits_after_narrow_outputs_are_zero(self):
        # Five int4 elements take three bytes; the upper half of the last
        # one belongs to no element. Several calls reuse pooled buffers.
        hooks.write_cast_program(str(self.path), "float32", "int4", [5])
        function = _tarsel_runtime._AIModel(self.path).load_function("main")
        values = [1.0, -2.0, 3.0, 7.0, -8.0]

        async def call():
            return await function(inputs={"x": float32_array(values, (5,))}, state={})

        for attempt in range(3):
            with self.subTest(attempt=attempt):
                leave_stale_memory(3)
                output = asyncio.run(call())["y"]
                data = bytes(memoryview(output))
                nibbles = [(data[i // 2] >> (4 * (i % 2))) & 0xF for i in range(5)]
                self.assertEqual([n - 16 if n >= 8 else n for n in nibbles], [1, -2, 3, 7, -8])
                self.assertEqual(len(data), 3)
                self.assertEqual(data[2] >> 4, 0)

    def test_padding_between_aligned_rows_is_zero(self):
        # int8 rows of 100 elements aligned to 128: 28 padding bytes after
        # every row.
        hooks.write_cast_program(str(self.path), "float32", "int8", [3, 100], output_alignments=[1, 128, 1])
        values = [float(i % 100) for i in range(300)]
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                leave_stale_memory(384)
                outputs = hooks.run_with_declared_layouts(str(self.path), {"x": float32_array(values, (3, 100))})
                array, storage = outputs["y"]
                self.assertEqual((array.shape, array.strides), ((3, 100), (128, 1)))
                data = bytes(memoryview(storage))
                self.assertEqual(len(data), 384)
                rows = [list(data[128 * r:128 * r + 100]) for r in range(3)]
                self.assertEqual(rows, [list(range(100))] * 3)
                for r in range(3):
                    self.assertIsNone(first_nonzero(data[128 * r + 100:128 * (r + 1)]), f"padding of row {r}")


if __name__ == "__main__":
    unittest.main()
