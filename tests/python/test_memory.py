"""Memory the runtime cannot get reaches Python as MemoryError naming the
size, and the module keeps working afterwards. Each case runs in a child
process whose address space is limited to a little more than it uses."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHILD = textwrap.dedent("""
    import asyncio, resource, sys
    import _tarsel_runtime as r, _tarsel_test_arrays as a, _tarsel_test_hooks as hooks

    def limit_address_space(headroom):
        with open("/proc/self/status") as status:
            used = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))
        resource.setrlimit(resource.RLIMIT_AS, (used + headroom, used + headroom))

    def attempt(body):
        try:
            body()
            print("no error")
        except MemoryError as error:
            print("MemoryError:", error)
        except Exception as error:
            print(type(error).__name__ + ":", error)

    def cast(path, values, dtype_code):
        function = r._AIModel(path).load_function("main")
        x = r._NDArray(a.make_dlpack(bytearray(values), (len(values),), code=dtype_code, bits=8), "bytes")
        async def call():
            return await function(inputs={"x": x}, state={})
        return lambda: asyncio.run(call())

    path = sys.argv[1] + "/cast.zulk"
    big_path = sys.argv[1] + "/big.zulk"
    # The model's input fits; its output, eight times larger, does not.
    n = 1 << 28
    hooks.write_cast_program(big_path, "uint8", "float64", [n])
    big_call = cast(big_path, bytes(n), 1)
    limit_address_space(1 << 30)

    attempt(lambda: r._NDArray.from_descriptor(hooks.ndarray_descriptor("uint8", [1 << 36])))
    attempt(lambda: r._NDArray.from_descriptor(hooks.ndarray_descriptor("float32", [1 << 20, 1 << 14])))
    attempt(big_call)

    # Everything still works within the limit.
    small = r._NDArray.from_descriptor(hooks.ndarray_descriptor("uint8", [1 << 20]))
    print("small", memoryview(small).nbytes)
    hooks.write_cast_program(path, "uint8", "float32", [3])
    outputs = cast(path, b"\\x01\\x02\\x03", 1)()
    print("cast", memoryview(outputs["y"]).cast("f").tolist())
""")


@unittest.skipIf("asan" in os.environ.get("LD_PRELOAD", ""),
                 "the address sanitizer reserves more address space than the limit allows")
class MemoryErrorTest(unittest.TestCase):
    def test_refused_allocations_raise_memory_error_and_the_module_keeps_working(self):
        with tempfile.TemporaryDirectory() as directory:
            result = subprocess.run([sys.executable, "-c", CHILD, directory],
                                    capture_output=True, text=True, timeout=240)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "MemoryError: Cannot allocate 68719476736 bytes for tensor<uint8>.",
            "MemoryError: Cannot allocate 68719476736 bytes for tensor<float32>.",
            "MemoryError: Cannot allocate 2147483648 bytes for tensor<float64>.",
            "small 1048576",
            "cast [1.0, 2.0, 3.0]",
        ])


if __name__ == "__main__":
    unittest.main()
