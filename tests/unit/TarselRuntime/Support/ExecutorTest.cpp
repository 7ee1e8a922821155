#include "TarselRuntime/Support/Executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>
#include <vector>

using namespace TarselRuntime;

namespace {

TEST(ExecutorTest, RunsEveryPostedItemExactlyOnceOnAWorker) {
  Executor &pool = Executor::shared();
  ASSERT_GE(pool.threadCount(), 1u);
  constexpr int itemCount = 500;
  std::vector<std::atomic<int>> runs(itemCount);
  std::atomic<bool> allOnWorkers{true};
  std::latch done(itemCount);
  for (int i = 0; i < itemCount; ++i)
    post([&, i] {
      runs[i].fetch_add(1);
      if (!pool.isWorkerThread())
        allOnWorkers = false;
      done.count_down();
    });
  done.wait();
  for (int i = 0; i < itemCount; ++i)
    EXPECT_EQ(runs[i].load(), 1) << "item " << i;
  EXPECT_TRUE(allOnWorkers.load());
  EXPECT_FALSE(pool.isWorkerThread());
}

TEST(ExecutorTest, AFailingItemDoesNotStopItsWorker) {
  Executor pool(1);
  std::promise<void> ranAfter;
  auto ran = ranAfter.get_future();
  pool.post([] { throw std::runtime_error("item failed"); });
  pool.post([] { throw 42; });
  pool.post([&] { ranAfter.set_value(); });
  ran.get();
}

TEST(ExecutorTest, DestructionRunsTheQueuedItemsFirst) {
  std::vector<int> order;
  {
    Executor pool(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The first item holds the only worker until everything is queued.
    pool.post([released] { released.wait(); });
    for (int i = 0; i < 5; ++i)
      pool.post([&order, i] { order.push_back(i); });
    release.set_value();
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ExecutorTest, RefusesAnEmptyItem) {
  EXPECT_THROW(Executor::shared().post(Executor::Work()), std::invalid_argument);
}

} // namespace
