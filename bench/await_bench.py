"""The cost of one awaited call of the example program from Python, beside
InferenceFunction::run of the same function from C++, in one run. Run by
hand, not by the tests:

    PYTHONPATH=build/python:build/tests/python/support \\
        python3.12 bench/await_bench.py [--calls N]

Reports, as microseconds per call and as ratios to the C++ run:
- `await fn(...)` of a function whose earlier runs were short (in place);
- the same with every call handed to the executor (a child process run with
  TARSEL_SHORT_RUN_LIMIT_US=0);
- how late a coroutine's asyncio.sleep(0.001) wakes while another awaits a
  cast of 16 M elements (the long call must not block the loop).
"""

import argparse
import asyncio
import os
import pathlib
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import _tarsel_runtime
import _tarsel_test_arrays as arrays
import _tarsel_test_hooks as hooks


def float32_array(count, shape):
    data = bytearray(struct.pack(f"{count}f", *(float(i % 251) for i in range(count))))
    return _tarsel_runtime._NDArray(arrays.make_dlpack(data, shape), "bytes")


async def time_awaited_calls(function, calls):
    inputs = {"x": float32_array(6, (2, 3))}
    state = {"s": float32_array(6, (2, 3))}
    for _ in range(100):  # warm-up: the first calls teach the function's length
        await function(inputs=inputs, state=state)
    start = time.perf_counter()
    for _ in range(calls):
        await function(inputs=inputs, state=state)
    return (time.perf_counter() - start) / calls


async def sleep_lateness(function, elements):
    """Wake-up delays of sleep(0.001) while the long call runs, in seconds."""
    inputs = {"x": float32_array(elements, (elements,))}
    late = []
    running = True

    async def sleeper():
        while running:
            start = time.perf_counter()
            await asyncio.sleep(0.001)
            late.append(time.perf_counter() - start - 0.001)

    task = asyncio.create_task(sleeper())
    await asyncio.sleep(0.005)
    for _ in range(3):
        late.clear()
        await function(inputs=inputs, state={})
    running = False
    await task
    return late


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--calls", type=int, default=20000)
    parser.add_argument("--awaited-only", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("program", nargs="?", help=argparse.SUPPRESS)
    options = parser.parse_args()

    if options.awaited_only:
        function = _tarsel_runtime._AIModel(options.program).load_function("main")
        print(asyncio.run(time_awaited_calls(function, options.calls)))
        return

    with tempfile.TemporaryDirectory() as directory:
        example = pathlib.Path(directory) / "example.zulk"
        hooks.write_example_program(str(example))
        native = hooks.time_native_runs(str(example), options.calls) / options.calls
        function = _tarsel_runtime._AIModel(example).load_function("main")
        in_place = asyncio.run(time_awaited_calls(function, options.calls))
        environment = dict(os.environ, TARSEL_SHORT_RUN_LIMIT_US="0")
        child = subprocess.run([sys.executable, __file__, "--awaited-only", "--calls", str(options.calls // 4),
                                str(example)], env=environment, capture_output=True, text=True, check=True)
        handed_off = float(child.stdout.strip().splitlines()[-1])

        elements = 16 * 1024 * 1024
        cast = pathlib.Path(directory) / "cast.zulk"
        hooks.write_cast_program(str(cast), "float32", "float16", [elements])
        long_function = _tarsel_runtime._AIModel(cast).load_function("main")
        late = asyncio.run(sleep_lateness(long_function, elements))

    print(f"InferenceFunction::run from C++: {native * 1e6:8.2f} us")
    print(f"await fn(...), in place:          {in_place * 1e6:8.2f} us  ({in_place / native:5.1f}x)")
    print(f"await fn(...), on the executor:   {handed_off * 1e6:8.2f} us  ({handed_off / native:5.1f}x)")
    print(f"sleep(0.001) during a 16 M cast: {len(late)} wake-ups, lateness median "
          f"{statistics.median(late) * 1e6:.0f} us, max {max(late) * 1e6:.0f} us")


if __name__ == "__main__":
    main()
