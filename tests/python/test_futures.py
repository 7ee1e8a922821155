"""asyncio futures completed from workers of the process-wide executor."""

import asyncio
import threading
import unittest

import _tarsel_test_hooks as hooks


async def settle(done):
    # The worker sets `done` after posting; two loop turns run the posted
    # completion.
    await asyncio.get_running_loop().run_in_executor(None, done.wait, 60)
    for _ in range(3):
        await asyncio.sleep(0)


class FutureTest(unittest.TestCase):
    def test_result_from_a_worker(self):
        async def run():
            future, complete = hooks.native_future()
            complete([1, "two"])
            return await future

        self.assertEqual(asyncio.run(run()), [1, "two"])

    def test_failures_raise_their_own_type(self):
        for error_type in (KeyError, RuntimeError, TypeError, ValueError):
            async def run():
                future, complete = hooks.native_future()
                complete(error_type=error_type, message="it failed")
                await future

            with self.subTest(error_type=error_type.__name__):
                with self.assertRaises(error_type) as raised:
                    asyncio.run(run())
                self.assertIs(type(raised.exception), error_type)
                self.assertEqual(raised.exception.args, ("it failed",))

    def test_cancelled_future_is_left_alone(self):
        problems = []

        async def run():
            loop = asyncio.get_running_loop()
            loop.set_exception_handler(lambda loop, context: problems.append(context))
            future, complete = hooks.native_future()
            future.cancel()
            done = threading.Event()
            complete(5, done=done)
            await settle(done)
            return future

        future = asyncio.run(run())
        self.assertTrue(future.cancelled())
        self.assertEqual(problems, [])

    def test_closed_loop_drops_the_completion(self):
        loop = asyncio.new_event_loop()

        async def make():
            return hooks.native_future()

        future, complete = loop.run_until_complete(make())
        loop.close()
        done = threading.Event()
        complete("late", done=done)
        self.assertTrue(done.wait(60))
        self.assertFalse(future.done())

    def test_no_running_loop(self):
        with self.assertRaisesRegex(RuntimeError, r"^Failed to create future\.$"):
            hooks.native_future()


if __name__ == "__main__":
    unittest.main()
