#include "TarselRuntime/Support/Executor.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <latch>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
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


/// The address space the process has mapped, from /proc/self/status.
long mappedBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0)
      return std::stol(line.substr(7)) * 1024;
  return -1;
}

TEST(ExecutorTest, RefusedThreadsLeaveAWorkingPoolOrAnError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  pthread_attr_t attributes;
  size_t stackSize = 0;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_getstacksize(&attributes, &stackSize), 0);
  pthread_attr_destroy(&attributes);
  // Headroom for 3.5 new worker stacks, then for none. Stacks of threads
  // that ended earlier in this process may be reused without new mappings,
  // so with no headroom the pool may still get a few workers.
  for (const auto &[stacks, outcomes] :
       {std::pair{3.5, std::vector<int>{10}}, std::pair{0.0, std::vector<int>{10, 12}}}) {
    SCOPED_TRACE(stacks);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Room for a few worker stacks, not for 64.
      const auto limit = static_cast<rlim_t>(mappedBytes() + static_cast<long>(stacks * stackSize));
      const rlimit bound{limit, limit};
      setrlimit(RLIMIT_AS, &bound);
      try {
        Executor executor(64);
        std::promise<int> ran;
        executor.post([&] { ran.set_value(7); });
        const bool works = ran.get_future().get() == 7;
        // 10: a smaller pool that runs work; 11: anything else.
        _exit(works && executor.threadCount() >= 1 && executor.threadCount() < 64 ? 10 : 11);
      } catch (const std::system_error &) {
        _exit(12); // no worker at all: the refusal is thrown
      }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended with signal " << WTERMSIG(status);
    EXPECT_NE(std::find(outcomes.begin(), outcomes.end(), WEXITSTATUS(status)), outcomes.end())
        << "exit status " << WEXITSTATUS(status);
  }
}

} // namespace
