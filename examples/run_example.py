"""Loads the example program, runs its function `main` once with asyncio and
prints the inputs, the outputs and the state.

Usage: run_example.py <program file>
"""

import asyncio
import ctypes
import struct
import sys

import _tarsel_runtime


class _Device(ctypes.Structure):
    _fields_ = [("device_type", ctypes.c_int32), ("device_id", ctypes.c_int32)]


class _DataType(ctypes.Structure):
    _fields_ = [("code", ctypes.c_uint8), ("bits", ctypes.c_uint8), ("lanes", ctypes.c_uint16)]


class _Tensor(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("device", _Device), ("ndim", ctypes.c_int32),
                ("dtype", _DataType), ("shape", ctypes.POINTER(ctypes.c_int64)),
                ("strides", ctypes.POINTER(ctypes.c_int64)), ("byte_offset", ctypes.c_uint64)]


class _ManagedTensor(ctypes.Structure):
    _fields_ = [("dl_tensor", _Tensor), ("manager_ctx", ctypes.c_void_p), ("deleter", ctypes.c_void_p)]


_capsule_new = ctypes.pythonapi.PyCapsule_New
_capsule_new.restype = ctypes.py_object
_capsule_new.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]


class Float32Tensor:
    """A dense float32 CPU tensor that exports itself through DLPack; the
    runtime copies it when an _NDArray is made from it."""

    def __init__(self, values, shape):
        self.values = list(values)
        self.shape = list(shape)
        self._data = (ctypes.c_float * len(self.values))(*self.values)
        self._shape = (ctypes.c_int64 * len(self.shape))(*self.shape)
        self._managed = _ManagedTensor()
        tensor = self._managed.dl_tensor
        tensor.data = ctypes.cast(self._data, ctypes.c_void_p)
        tensor.device = _Device(1, 0)
        tensor.ndim = len(self.shape)
        tensor.dtype = _DataType(2, 32, 1)
        tensor.shape = self._shape
        tensor.strides = None
        tensor.byte_offset = 0

    def __dlpack_device__(self):
        return (1, 0)

    def __dlpack__(self, stream=None, max_version=None):
        # The legacy form, which every consumer accepts; this object owns the
        # memory, so the tensor has no deleter.
        return _capsule_new(ctypes.addressof(self._managed), b"dltensor", None)


def values_of(array):
    """The elements of a float32 or float16 _NDArray as Python floats."""
    data = bytes(memoryview(array))
    code = "e" if str(array).endswith("float16") else "f"
    return list(struct.unpack(f"<{len(data) // struct.calcsize(code)}{code}", data))


async def main(path):
    model = await _tarsel_runtime._AIModel.load(path)
    print(model)
    function = model.load_function("main")
    print(function.desc)

    x = [0.5, -1.25, 3.0, 65504.0, 1e-8, 2.0 / 3.0]
    inputs = {"x": _tarsel_runtime._NDArray(Float32Tensor(x, [2, 3]), "bytes")}
    state = {"s": _tarsel_runtime._NDArray(Float32Tensor([0.0] * 6, [2, 3]), "bytes")}
    print("input x:", inputs["x"], values_of(inputs["x"]))
    print("state s before:", values_of(state["s"]))

    outputs = await function(inputs=inputs, state=state)
    for name, array in outputs.items():
        print(f"output {name}:", array, values_of(array))
    print("state s after:", values_of(state["s"]))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    asyncio.run(main(sys.argv[1]))
