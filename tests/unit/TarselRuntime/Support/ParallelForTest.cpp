#include "TarselRuntime/Support/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <algorithm>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace TarselRuntime;

namespace {

/// Runs parallelFor over [begin, end) with `grain` on `executor` and
/// returns how often each index was visited.
std::vector<int> visits(Executor &executor, int64_t begin, int64_t end, int64_t grain) {
  std::vector<std::atomic<int>> counts(static_cast<std::size_t>(end));
  ParallelExecutorScope scope(executor);
  parallelFor(begin, end, grain, [&](int64_t first, int64_t last) {
    EXPECT_LE(begin, first);
    EXPECT_LT(first, last);
    EXPECT_LE(last, end);
    for (int64_t i = first; i < last; ++i)
      counts[static_cast<std::size_t>(i)].fetch_add(1);
  });
  std::vector<int> result;
  for (auto &count : counts)
    result.push_back(count.load());
  return result;
}

TEST(ParallelForTest, EveryIndexRunsExactlyOnceWhateverTheWorkerCount) {
  Executor one(1), four(4), sixteen(16);
  struct Row {
    int64_t begin, end, grain;
  };
  const std::vector<Row> rows = {
      {0, 0, 1}, {0, 1, 1}, {0, 7, 3}, {3, 1000, 1}, {0, 1000, 999}, {0, 1000, 1000}, {0, 100000, 17}, {5, 65, 0},
  };
  for (const Row &row : rows) {
    std::vector<int> expected(static_cast<std::size_t>(row.end), 0);
    for (int64_t i = row.begin; i < row.end; ++i)
      expected[static_cast<std::size_t>(i)] = 1;
    for (Executor *executor : {&one, &four, &sixteen})
      EXPECT_EQ(visits(*executor, row.begin, row.end, row.grain), expected)
          << "[" << row.begin << ", " << row.end << ") grain " << row.grain << " on "
          << executor->threadCount() << " workers";
  }
}

TEST(ParallelForTest, ChunksAreAtLeastTheGrainExceptTheLast) {
  Executor pool(8);
  ParallelExecutorScope scope(pool);
  std::mutex mutex;
  std::vector<std::pair<int64_t, int64_t>> chunks;
  parallelFor(0, 10'000, 300, [&](int64_t first, int64_t last) {
    std::lock_guard lock(mutex);
    chunks.emplace_back(first, last);
  });
  std::sort(chunks.begin(), chunks.end());
  ASSERT_GT(chunks.size(), 1u);
  for (std::size_t i = 0; i + 1 < chunks.size(); ++i) {
    EXPECT_GE(chunks[i].second - chunks[i].first, 300) << i;
    EXPECT_EQ(chunks[i].second, chunks[i + 1].first) << i;
  }
  EXPECT_EQ(chunks.back().second, 10'000);
}

TEST(ParallelForTest, SmallWorkRunsInlineOnTheCaller) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> elsewhere{false};
  parallelForBytes(1000, 4, [&](int64_t, int64_t) {
    if (std::this_thread::get_id() != caller)
      elsewhere = true;
  });
  EXPECT_FALSE(elsewhere.load());
}

TEST(ParallelForTest, TheFirstErrorReachesTheCallerAndLaterChunksAreSkipped) {
  Executor pool(4);
  ParallelExecutorScope scope(pool);
  std::atomic<int64_t> ran{0};
  try {
    parallelFor(0, 1'000'000, 1, [&](int64_t first, int64_t last) {
      ran.fetch_add(1);
      if (first == 0)
        throw std::runtime_error("chunk failed");
    });
    FAIL() << "expected the chunk's error";
  } catch (const std::runtime_error &error) {
    EXPECT_EQ(std::string(error.what()), "chunk failed");
  }
  // 4 workers take 16 chunks at most; not every chunk needs to have run.
  EXPECT_GE(ran.load(), 1);
  EXPECT_LE(ran.load(), 16);
}

TEST(ParallelForTest, CompletesWhileEveryWorkerIsBlocked) {
  Executor pool(2);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::latch blocked(2);
  for (int i = 0; i < 2; ++i)
    pool.post([&blocked, released] {
      blocked.count_down();
      released.wait();
    });
  blocked.wait();
  {
    ParallelExecutorScope scope(pool);
    std::atomic<int64_t> sum{0};
    parallelFor(0, 1000, 1, [&](int64_t first, int64_t last) {
      for (int64_t i = first; i < last; ++i)
        sum.fetch_add(i);
    });
    EXPECT_EQ(sum.load(), 999 * 1000 / 2);
  }
  release.set_value();
}

TEST(ParallelForTest, CompletesWhenStartedFromAWorkerOfTheSamePool) {
  Executor pool(3);
  std::promise<int64_t> result;
  pool.post([&] {
    ParallelExecutorScope scope(pool);
    std::atomic<int64_t> count{0};
    // Nested loops from workers: each level waits only for chunks already
    // running.
    parallelFor(0, 8, 1, [&](int64_t first, int64_t last) {
      for (int64_t i = first; i < last; ++i)
        parallelFor(0, 100, 1, [&](int64_t a, int64_t b) { count.fetch_add(b - a); });
    });
    result.set_value(count.load());
  });
  EXPECT_EQ(result.get_future().get(), 800);
}

} // namespace
