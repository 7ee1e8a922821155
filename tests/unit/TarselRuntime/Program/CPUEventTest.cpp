#include "TarselRuntime/Kernel/AsyncTensorReference.h"
#include "TarselRuntime/Program/CPUEvent.h"
#include "TarselRuntime/Support/TarselError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using TarselRuntime::AsyncTensorReference;
using TarselRuntime::CPUEvent;
using TarselRuntime::NDArrayUnownedView;
using TarselRuntime::TarselError;

namespace {

std::string messageOf(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &caught) {
    return caught.what();
  }
}

TEST(CPUEvent, WaitOnAReadyEventRunsAtOnceWithoutRegistering) {
  CPUEvent event;
  ASSERT_TRUE(event.markReady());

  bool ran = false;
  CPUEvent::Continuation continuation = [&] { ran = true; };
  EXPECT_FALSE(event.registerWaiter(continuation));
  EXPECT_FALSE(ran);
  ASSERT_TRUE(continuation) << "a refused registration must leave the continuation to the caller";

  event.suspendUntilReady([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(CPUEvent, ResumesEveryWaiterOnceInRegistrationOrderWhenReady) {
  CPUEvent event;
  std::vector<std::string> trace;
  std::vector<bool> sawReady;
  event.suspendUntilReady([&] {
    trace.push_back("first");
    sawReady.push_back(event.isReady());
  });
  event.suspendUntilReady([&] {
    trace.push_back("second");
    sawReady.push_back(event.isReady());
  });
  EXPECT_TRUE(trace.empty());
  EXPECT_FALSE(event.isReady());
  EXPECT_FALSE(event.isCompleted());

  EXPECT_TRUE(event.markReady());
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(sawReady, (std::vector<bool>{true, true}));
  EXPECT_EQ(event.error(), nullptr);
  EXPECT_NO_THROW(event.rethrowIfFailed());

  // A second completion changes nothing and resumes no one again.
  EXPECT_FALSE(event.markReady());
  EXPECT_FALSE(event.markFailed(std::make_exception_ptr(std::runtime_error("late"))));
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(event.isReady());
  EXPECT_EQ(event.error(), nullptr);
}

TEST(CPUEvent, FailureReachesRegisteredAndLaterWaiters) {
  CPUEvent event;
  std::vector<std::string> seen;
  auto recordOutcome = [&] {
    try {
      event.rethrowIfFailed();
      seen.push_back("ready");
    } catch (const std::runtime_error &error) {
      seen.push_back(error.what());
    }
  };
  event.suspendUntilReady(recordOutcome);

  EXPECT_TRUE(event.markFailed(std::make_exception_ptr(std::runtime_error("producer failed"))));
  EXPECT_TRUE(event.isCompleted());
  EXPECT_FALSE(event.isReady());
  EXPECT_EQ(messageOf(event.error()), "producer failed");

  event.suspendUntilReady(recordOutcome);
  EXPECT_EQ(seen, (std::vector<std::string>{"producer failed", "producer failed"}));
  EXPECT_FALSE(event.markReady());
  EXPECT_FALSE(event.isReady());
}

TEST(CPUEvent, AThrowingWaiterDoesNotKeepTheOthersFromRunning) {
  CPUEvent event;
  bool before = false, after = false;
  event.suspendUntilReady([&] { before = true; });
  event.suspendUntilReady([] { throw std::runtime_error("first waiter failed"); });
  event.suspendUntilReady([] { throw std::runtime_error("second waiter failed"); });
  event.suspendUntilReady([&] { after = true; });

  try {
    event.markReady();
    ADD_FAILURE() << "the waiter's exception was swallowed";
  } catch (const std::runtime_error &error) {
    EXPECT_STREQ(error.what(), "first waiter failed");
  }
  EXPECT_TRUE(before);
  EXPECT_TRUE(after);
  EXPECT_TRUE(event.isReady());
}

TEST(CPUEvent, AWaiterMayWaitOnItsOwnEventAgain) {
  // The waiters run outside the event's lock, so waiting again from inside
  // one runs at once instead of deadlocking or being lost.
  CPUEvent event;
  bool inner = false;
  event.suspendUntilReady([&] { event.suspendUntilReady([&] { inner = true; }); });
  event.markReady();
  EXPECT_TRUE(inner);
}

TEST(CPUEvent, RefusesEmptyContinuationsAndEmptyErrors) {
  CPUEvent event;
  struct Case {
    std::function<void()> action;
    std::string message;
  };
  const Case cases[] = {
      {[&] { event.suspendUntilReady(nullptr); }, "A CPU event waiter needs a continuation."},
      {[&] { event.markFailed(nullptr); }, "A CPU event can only fail with an error."},
  };
  for (const Case &c : cases) {
    try {
      c.action();
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const TarselError &error) {
      EXPECT_EQ(error.kind(), TarselError::Kind::invalidValue);
      EXPECT_EQ(error.message(), c.message);
    }
  }
  EXPECT_FALSE(event.isCompleted());
}

TEST(CPUEvent, ConcurrentWaitersAndCompletionResumeEachWaiterExactlyOnce) {
  constexpr int rounds = 300;
  constexpr int waiterThreads = 4;
  constexpr int waitsPerThread = 16;

  for (int round = 0; round < rounds; ++round) {
    auto event = std::make_shared<CPUEvent>();
    std::vector<std::atomic<int>> runs(waiterThreads * waitsPerThread);
    std::atomic<bool> ranBeforeReady{false};
    std::latch start(waiterThreads + 1);

    std::vector<std::thread> threads;
    for (int t = 0; t < waiterThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (int i = 0; i < waitsPerThread; ++i) {
          std::atomic<int> &counter = runs[t * waitsPerThread + i];
          event->suspendUntilReady([&counter, &ranBeforeReady, event] {
            if (!event->isReady())
              ranBeforeReady = true;
            counter.fetch_add(1);
          });
        }
      });
    }
    // The completing thread also races a late second completion.
    threads.emplace_back([&] {
      start.arrive_and_wait();
      event->markReady();
      event->markReady();
    });
    for (std::thread &thread : threads)
      thread.join();

    EXPECT_FALSE(ranBeforeReady) << "round " << round;
    for (std::size_t i = 0; i < runs.size(); ++i)
      ASSERT_EQ(runs[i].load(), 1) << "round " << round << ", waiter " << i;
  }
}

TEST(AsyncTensorReference, HoldsItsEventAndRefusesAnEmptyOne) {
  std::byte storage[4] = {};
  const int64_t shape[] = {1};
  NDArrayUnownedView view(storage, sizeof storage, 0, TarselRuntime::ScalarType::float32, shape);
  auto event = std::make_shared<CPUEvent>();
  AsyncTensorReference reference(event, {view});
  EXPECT_EQ(reference.cpuEvent(), event);
  EXPECT_EQ(reference.buffer.unownedView().startAddress(), storage);

  try {
    AsyncTensorReference empty(std::shared_ptr<CPUEvent>(), {view});
    ADD_FAILURE() << "an empty event was accepted";
  } catch (const TarselError &error) {
    EXPECT_EQ(error.kind(), TarselError::Kind::invalidValue);
    EXPECT_EQ(error.message(), "An asynchronous tensor needs a CPU event.");
  }
}

} // namespace
