#include "TarselRuntime/Execution/Task.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace TarselRuntime;

namespace {

/// Starts `task` on the executor and returns its outcome. Only the test's
/// own thread waits here, never a worker.
template <class T> TaskOutcome<T> outcomeOf(Task<T> task) {
  std::promise<TaskOutcome<T>> outcome;
  auto future = outcome.get_future();
  std::move(task).start([&outcome](TaskOutcome<T> result) { outcome.set_value(std::move(result)); });
  return future.get();
}

std::string errorText(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &e) {
    return e.what();
  } catch (...) {
    return "?";
  }
}

Task<int> twice(int value) { co_return 2 * value; }

Task<int> awaitEventThenTwice(std::shared_ptr<CPUEvent> event, int value) {
  co_await awaitEvent(std::move(event));
  co_return co_await twice(value);
}

Task<void> failing(std::string message) {
  throw std::runtime_error(message);
  co_return;
}

TEST(TaskTest, ReturnsItsValueThroughTheCompletion) {
  EXPECT_EQ(outcomeOf(twice(21)).get(), 42);
}

TEST(TaskTest, ManyTasksWaitingForEventsSignalledFromAnotherThread) {
  // More waiting tasks than workers: a suspended task must not hold one.
  const int taskCount = static_cast<int>(Executor::shared().threadCount()) * 4 + 3;
  std::vector<std::shared_ptr<CPUEvent>> events;
  std::vector<std::promise<TaskOutcome<int>>> outcomes(taskCount);
  std::vector<std::future<TaskOutcome<int>>> results;
  for (auto &outcome : outcomes)
    results.push_back(outcome.get_future());
  for (int i = 0; i < taskCount; ++i) {
    events.push_back(std::make_shared<CPUEvent>());
    awaitEventThenTwice(events.back(), i).start([&outcomes, i](TaskOutcome<int> outcome) {
      outcomes[i].set_value(std::move(outcome));
    });
  }
  // Half are signalled by a plain thread, half from the executor itself.
  std::thread signaller([&] {
    for (int i = 0; i < taskCount; i += 2)
      events[i]->markReady();
  });
  for (int i = 1; i < taskCount; i += 2)
    post([event = events[i]] { event->markReady(); });
  signaller.join();
  for (int i = 0; i < taskCount; ++i)
    EXPECT_EQ(results[i].get().get(), 2 * i) << "task " << i;
}

TEST(TaskTest, AnEventsErrorPropagatesThroughCoAwait) {
  auto event = std::make_shared<CPUEvent>();
  std::promise<TaskOutcome<int>> outcome;
  auto future = outcome.get_future();
  awaitEventThenTwice(event, 1).start([&](TaskOutcome<int> result) { outcome.set_value(std::move(result)); });
  std::thread([event] { event->markFailed(std::make_exception_ptr(std::runtime_error("producer failed"))); })
      .join();
  TaskOutcome<int> result = future.get();
  ASSERT_TRUE(result.failed());
  EXPECT_EQ(errorText(result.error), "producer failed");
  EXPECT_THROW((void)std::move(result).get(), std::runtime_error);
}

TEST(TaskTest, AnAlreadyFailedEventThrowsWithoutSuspending) {
  auto event = std::make_shared<CPUEvent>();
  event->markFailed(std::make_exception_ptr(std::logic_error("already failed")));
  bool completed = false;
  std::exception_ptr error;
  awaitEventThenTwice(event, 1).startInline([&](TaskOutcome<int> result) {
    completed = true;
    error = result.error;
  });
  // Nothing had to wait, so the task finished on this thread.
  ASSERT_TRUE(completed);
  EXPECT_EQ(errorText(error), "already failed");
}

TEST(TaskTest, ANestedTasksErrorIsCaughtByTheAwaitingTask) {
  auto catcher = []() -> Task<std::string> {
    try {
      co_await failing("inner failed");
    } catch (const std::runtime_error &error) {
      co_return std::string("caught: ") + error.what();
    }
    co_return std::string("not caught");
  };
  EXPECT_EQ(outcomeOf(catcher()).get(), "caught: inner failed");
  EXPECT_EQ(errorText(outcomeOf(failing("outer failed")).error), "outer failed");
}

TEST(TaskTest, AnUnstartedTaskNeverRuns) {
  auto ran = std::make_shared<bool>(false);
  {
    auto body = [](std::shared_ptr<bool> flag) -> Task<void> {
      *flag = true;
      co_return;
    };
    Task<void> task = body(ran);
    EXPECT_TRUE(task.valid());
  }
  EXPECT_FALSE(*ran);
}

TEST(TaskTest, ATaskStartsOnlyOnce) {
  Task<int> task = twice(1);
  std::promise<int> value;
  auto future = value.get_future();
  std::move(task).start([&](TaskOutcome<int> outcome) { value.set_value(std::move(outcome).get()); });
  EXPECT_FALSE(task.valid());
  EXPECT_THROW(std::move(task).start([](TaskOutcome<int>) {}), std::logic_error);
  EXPECT_EQ(future.get(), 2);
}

TEST(TaskTest, AwaitingANullEventIsRefused) {
  auto body = []() -> Task<void> { co_await awaitEvent(nullptr); };
  EXPECT_THROW(outcomeOf(body()).get(), std::invalid_argument);
}

} // namespace
