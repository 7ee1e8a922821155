#include "TarselRuntime/Arrays/NDArrayPool.h"
#include "tests/unit/TarselRuntime/StaleMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace TarselRuntime;
using TarselRuntimeTests::firstNonzeroByte;
using TarselRuntimeTests::leaveStaleHeapBlocks;
using TarselRuntimeTests::makeStale;

namespace {

// Allocates one box per size from the pool and releases them in order, so
// the pool keeps their buffers. Returns the buffers' start addresses.
std::vector<std::byte *> keepBuffers(NDArrayPool &pool, const std::vector<int64_t> &sizes) {
  std::vector<std::shared_ptr<NDArraySharedStorageBox>> boxes;
  std::vector<std::byte *> starts;
  for (int64_t size : sizes) {
    boxes.push_back(pool.allocate(size, ScalarType::uint8));
    starts.push_back(boxes.back()->bufferStart());
  }
  boxes.clear();
  return starts;
}

TEST(NDArrayPool, ReusesTheSmallestLargeEnoughBufferWithinAQuarter) {
  struct Case {
    std::vector<int64_t> kept;
    int64_t request;
    std::optional<std::size_t> reused; // index into `kept`, or a fresh block
  };
  const Case cases[] = {
      {{64, 120}, 100, 1}, {{64, 120}, 96, 1},     {{64, 120}, 95, std::nullopt},
      {{64, 128}, 100, std::nullopt}, {{64, 120}, 64, 0}, {{0}, 0, 0},
      {{8}, 0, std::nullopt},        {{100, 110}, 90, 0},
  };
  for (const Case &c : cases) {
    std::shared_ptr<NDArrayPool> pool = NDArrayPool::make();
    std::vector<std::byte *> starts = keepBuffers(*pool, c.kept);
    ASSERT_EQ(pool->keptByteCounts(), c.kept);

    std::shared_ptr<NDArraySharedStorageBox> box = pool->allocate(c.request, ScalarType::float32);
    EXPECT_TRUE(box->hasDeallocationHook());
    std::vector<int64_t> stillKept = c.kept;
    if (c.reused) {
      EXPECT_EQ(box->bufferStart(), starts[*c.reused]) << c.request;
      EXPECT_EQ(box->bufferSize(), c.kept[*c.reused]);
      stillKept.erase(stillKept.begin() + static_cast<std::ptrdiff_t>(*c.reused));
    } else {
      for (std::byte *start : starts)
        EXPECT_NE(box->bufferStart(), start) << c.request;
      EXPECT_EQ(box->bufferSize(), c.request);
    }
    EXPECT_EQ(pool->keptByteCounts(), stillKept) << c.request;
  }
}

TEST(NDArrayPool, EveryBufferIsHandedOutZeroedFreshOrReused) {
  struct Case {
    int64_t kept;    // a buffer returned with leftovers in every byte
    int64_t request;
    bool reused;
  };
  const Case cases[] = {
      {64, 64, true},
      {120, 100, true}, // the bytes past the request are cleared too
      {128, 100, false},
      {(int64_t(1) << 20) + 4096, int64_t(1) << 20, true},
  };
  for (const Case &c : cases) {
    std::shared_ptr<NDArrayPool> pool = NDArrayPool::make();
    std::byte *keptStart = nullptr;
    {
      std::shared_ptr<NDArraySharedStorageBox> box = pool->allocate(c.kept, ScalarType::uint8);
      keptStart = box->bufferStart();
      makeStale({box->bufferStart(), static_cast<std::size_t>(box->bufferSize())});
    }
    ASSERT_EQ(pool->keptByteCounts(), (std::vector<int64_t>{c.kept}));
    leaveStaleHeapBlocks(static_cast<std::size_t>(c.request));

    std::shared_ptr<NDArraySharedStorageBox> box = pool->allocate(c.request, ScalarType::uint8);
    EXPECT_EQ(box->bufferStart() == keptStart, c.reused) << c.request;
    EXPECT_EQ(firstNonzeroByte({box->bufferStart(), static_cast<std::size_t>(box->bufferSize())}),
              std::nullopt)
        << c.kept << " -> " << c.request;
  }
}

TEST(NDArrayPool, ReturnedBuffersAreKeptSortedAndEqualSizesInReturnOrder) {
  std::shared_ptr<NDArrayPool> pool = NDArrayPool::make();
  std::vector<std::byte *> starts = keepBuffers(*pool, {48, 32, 16, 32});
  EXPECT_EQ(pool->keptByteCounts(), (std::vector<int64_t>{16, 32, 32, 48}));

  auto first = pool->allocate(32, ScalarType::int8);
  auto second = pool->allocate(32, ScalarType::int8);
  EXPECT_EQ(first->bufferStart(), starts[1]);
  EXPECT_EQ(second->bufferStart(), starts[3]);
  EXPECT_EQ(pool->keptByteCounts(), (std::vector<int64_t>{16, 48}));
}

TEST(NDArrayPool, KeepsAtMostFifteenBuffers) {
  std::shared_ptr<NDArrayPool> pool = NDArrayPool::make();
  std::vector<int64_t> sizes;
  for (int64_t i = 1; i <= 16; ++i)
    sizes.push_back(i * 10);
  keepBuffers(*pool, sizes);
  sizes.pop_back(); // the 16th came back to a full pool and was freed
  EXPECT_EQ(pool->keptByteCounts(), sizes);
}

TEST(NDArrayPool, BoxThatOutlivesItsPoolFreesItsBytes) {
  std::shared_ptr<NDArrayPool> pool = NDArrayPool::make();
  keepBuffers(*pool, {16, 32});
  std::shared_ptr<NDArraySharedStorageBox> box = pool->allocate(64, ScalarType::uint8);
  std::weak_ptr<NDArrayPool> weakPool = pool;
  pool.reset(); // the kept buffers go back to the heap
  EXPECT_TRUE(weakPool.expired());
  box->bufferStart()[63] = std::byte{7};
  box.reset(); // the hook finds no pool; the bytes are freed (leak-checked runs see it)
  EXPECT_EQ(box, nullptr);
}

TEST(NDArrayPool, ConcurrentReleasesKeepTheListConsistent) {
  std::shared_ptr<NDArrayPool> pool = NDArrayPool::make();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&pool, t] {
      for (int i = 0; i < 200; ++i) {
        auto box = pool->allocate(8 * (1 + (i + t) % 20), ScalarType::uint8);
        box->bufferStart()[0] = std::byte{1};
      }
    });
  for (std::thread &thread : threads)
    thread.join();
  std::vector<int64_t> kept = pool->keptByteCounts();
  EXPECT_LE(kept.size(), NDArrayPool::capacity);
  EXPECT_FALSE(kept.empty());
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
}

TEST(NDArrayPool, RefusalsAreErrors) {
  std::shared_ptr<NDArrayPool> pool = NDArrayPool::make();
  try {
    pool->allocate(-4, ScalarType::uint8);
    ADD_FAILURE() << "a negative byte count was accepted";
  } catch (const TarselError &error) {
    EXPECT_STREQ(error.what(), "Cannot allocate a negative number of bytes: -4");
  }
#if !defined(__SANITIZE_ADDRESS__) // the address sanitizer stops on impossible allocations
  const int64_t huge = int64_t(1) << 62;
  testing::internal::CaptureStderr();
  try {
    pool->allocate(huge, ScalarType::float16);
    ADD_FAILURE() << "an impossible allocation succeeded";
  } catch (const TarselError &error) {
    EXPECT_EQ(error.kind(), TarselError::Kind::outOfMemory);
    EXPECT_EQ(std::string(error.what()), "Cannot allocate " + std::to_string(huge) + " bytes for tensor<float16>.");
  }
  // The pool keeps working after a refusal.
  EXPECT_EQ(pool->allocate(16, ScalarType::float16)->bufferSize(), 16);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Failed to allocate CPU buffer for tensor<float16>"), std::string::npos);
#endif
}

} // namespace
