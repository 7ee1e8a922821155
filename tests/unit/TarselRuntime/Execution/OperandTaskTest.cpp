#include "TarselRuntime/Execution/OperandTask.h"

#include "TarselRuntime/Support/TarselError.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

using namespace TarselRuntime;

namespace {

Operand integer(uint64_t value) {
  Scalar scalar(ScalarType::int64, std::nullopt);
  scalar.rawStorage = value;
  return Operand(scalar);
}

uint64_t rawValue(const Operand &operand) {
  const Scalar *scalar = operand.getIf<Operand::Kind::scalar>();
  return scalar ? scalar->rawStorage : ~uint64_t{0};
}

std::string errorText(const std::function<void()> &action) {
  try {
    action();
  } catch (const TarselError &error) {
    return error.message();
  } catch (const std::exception &error) {
    return error.what();
  }
  return "no error";
}

TEST(OperandTaskTest, SucceedsOnceAndSignalsItsEvent) {
  OperandTask task;
  EXPECT_FALSE(task.isCompleted());
  EXPECT_EQ(errorText([&] { (void)task.results(); }), "The results of a task were read before the task completed.");
  bool resumed = false;
  CPUEvent::Continuation waiter = [&] { resumed = task.event()->isReady(); };
  ASSERT_TRUE(task.event()->registerWaiter(waiter));

  OperandTask::Results results;
  results.push_back(integer(5));
  results.push_back(std::nullopt);
  EXPECT_TRUE(task.succeed(std::move(results)));
  EXPECT_TRUE(resumed);
  EXPECT_FALSE(task.fail(std::make_exception_ptr(std::runtime_error("late"))));
  EXPECT_FALSE(task.succeed({}));

  ASSERT_EQ(task.results().size(), 2u);
  EXPECT_EQ(rawValue(task.result(0)), 5u);
  EXPECT_EQ(errorText([&] { (void)task.result(1); }), "Task result 1 is empty.");
  EXPECT_EQ(errorText([&] { (void)task.result(2); }), "Task result index 2 is out of range; the task has 2 results.");
  EXPECT_EQ(errorText([&] { (void)task.result(-1); }), "Task result index -1 is out of range; the task has 2 results.");
}

TEST(OperandTaskTest, AFailedTaskRethrowsItsError) {
  OperandTask task;
  EXPECT_TRUE(task.fail(std::make_exception_ptr(std::runtime_error("run failed"))));
  EXPECT_FALSE(task.succeed({integer(1)}));
  EXPECT_TRUE(task.isCompleted());
  EXPECT_FALSE(task.event()->isReady());
  EXPECT_EQ(errorText([&] { (void)task.results(); }), "run failed");
  EXPECT_EQ(errorText([&] { (void)task.result(0); }), "run failed");
  EXPECT_THROW(task.fail(nullptr), std::invalid_argument);
}

Task<OperandTask::Results> produce(std::shared_ptr<CPUEvent> input, uint64_t value) {
  co_await awaitEvent(std::move(input));
  OperandTask::Results results;
  results.push_back(integer(value));
  co_return results;
}

TEST(OperandTaskTest, StartsACoroutineAndCompletesWithItsOutcome) {
  auto input = std::make_shared<CPUEvent>();
  std::shared_ptr<OperandTask> task = OperandTask::start(produce(input, 11));
  auto failedInput = std::make_shared<CPUEvent>();
  std::shared_ptr<OperandTask> failing = OperandTask::start(produce(failedInput, 12));

  std::promise<void> done;
  auto finished = done.get_future();
  std::atomic<int> remaining{2};
  for (const auto &t : {task, failing}) {
    CPUEvent::Continuation waiter = [&] {
      if (--remaining == 0)
        done.set_value();
    };
    if (!t->event()->registerWaiter(waiter))
      waiter();
  }
  std::thread([&] {
    input->markReady();
    failedInput->markFailed(std::make_exception_ptr(std::runtime_error("input failed")));
  }).join();
  finished.get();
  EXPECT_EQ(rawValue(task->result(0)), 11u);
  EXPECT_EQ(errorText([&] { (void)failing->results(); }), "input failed");
}

} // namespace
