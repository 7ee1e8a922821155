#include "TarselRuntime/Arrays/SharedBytes.h"

#include "TarselRuntime/Support/TarselError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

namespace TarselRuntime {
namespace {

/// A 16-byte heap range holding 0, 1, ..., 15, whose deallocator records
/// how often it ran and with which buffer.
struct TrackedBacking {
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  std::shared_ptr<std::optional<SharedMutableBytes::Buffer>> released =
      std::make_shared<std::optional<SharedMutableBytes::Buffer>>();
  std::shared_ptr<SharedMutableBytes> backing;
  SharedMutableBytes::Buffer buffer;

  TrackedBacking() {
    auto *start = new std::byte[16];
    for (int i = 0; i < 16; ++i)
      start[i] = static_cast<std::byte>(i);
    buffer = {start, start + 16};
    backing = SharedMutableBytes::make(buffer, [calls = calls, released = released](
                                                   SharedMutableBytes::Buffer b) {
      ++*calls;
      *released = b;
      delete[] b.start;
    });
  }
};

std::vector<int> contents(const SharedBytes &bytes) {
  std::vector<int> values;
  for (std::byte b : bytes.span())
    values.push_back(static_cast<int>(b));
  return values;
}

TEST(SharedBytesTest, WholeWindowCoversTheBacking) {
  TrackedBacking tracked;
  SharedBytes whole(tracked.backing);
  EXPECT_EQ(whole.startIndex(), 0);
  EXPECT_EQ(whole.count(), 16);
  EXPECT_EQ(whole.data(), tracked.buffer.start);
  std::vector<int> expected(16);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(contents(whole), expected);
}

TEST(SharedBytesTest, SlicesShareTheBackingWithoutCopying) {
  TrackedBacking tracked;
  SharedBytes window(tracked.backing, 4, 8); // bytes 4..11
  SharedBytes inner = window.slice(2, 5);
  EXPECT_EQ(inner.startIndex(), 6);
  EXPECT_EQ(inner.count(), 3);
  EXPECT_EQ(inner.backing(), tracked.backing);
  EXPECT_EQ(inner.data(), tracked.buffer.start + 6);
  EXPECT_EQ(contents(inner), (std::vector<int>{6, 7, 8}));

  SharedBytes tail = window.slice(5);
  EXPECT_EQ(tail.startIndex(), 9);
  EXPECT_EQ(contents(tail), (std::vector<int>{9, 10, 11}));

  SharedBytes atEnd = window.slice(window.count());
  EXPECT_EQ(atEnd.startIndex(), 12);
  EXPECT_EQ(atEnd.count(), 0);
  EXPECT_TRUE(atEnd.span().empty());
}

TEST(SharedBytesTest, EmptySliceKeepsTheOwnerAlive) {
  TrackedBacking tracked;
  std::optional<SharedBytes> empty;
  {
    SharedBytes window(tracked.backing, 3, 5);
    empty = window.slice(0, 0);
    tracked.backing.reset();
  }
  EXPECT_EQ(empty->startIndex(), 3);
  EXPECT_EQ(empty->count(), 0);
  EXPECT_EQ(*tracked.calls, 0) << "an empty window still holds its owner";
  empty.reset();
  EXPECT_EQ(*tracked.calls, 1);
}

TEST(SharedBytesTest, DeallocatorRunsOnceAfterTheLastWindow) {
  TrackedBacking tracked;
  auto first = std::make_optional<SharedBytes>(tracked.backing);
  auto second = std::make_optional<SharedBytes>(first->slice(1, 2));
  tracked.backing.reset();

  first.reset();
  EXPECT_EQ(*tracked.calls, 0) << "dropping one of two windows releases nothing";
  second.reset();
  EXPECT_EQ(*tracked.calls, 1);
  ASSERT_TRUE(tracked.released->has_value());
  EXPECT_EQ(**tracked.released, tracked.buffer) << "the deallocator gets the whole range";
}

TEST(SharedBytesTest, RefusesBadSlices) {
  TrackedBacking tracked;
  SharedBytes window(tracked.backing, 4, 8);
  struct Case {
    const char *what;
    int64_t lower, upper;
  };
  const Case cases[] = {
      {"negative lower bound", -1, 2},
      {"upper below lower", 3, 2},
      // Still inside the backing, but past the window: refused, so a view
      // never reaches into a neighbouring record.
      {"past the window", 0, 9},
      {"far past everything", 0, std::numeric_limits<int64_t>::max()},
  };
  for (const Case &c : cases)
    EXPECT_THROW(window.slice(c.lower, c.upper), TarselError) << c.what;

  EXPECT_THROW(window.slice(-1), TarselError);
  EXPECT_THROW(window.slice(9), TarselError);
}

TEST(SharedBytesTest, RefusesWindowsOutsideTheBacking) {
  TrackedBacking tracked;
  struct Case {
    const char *what;
    int64_t start, count;
  };
  const Case cases[] = {
      {"negative start", -1, 1},
      {"negative count", 0, -1},
      {"past the end", 10, 7},
      {"overflowing end", std::numeric_limits<int64_t>::max(), 1},
  };
  for (const Case &c : cases)
    EXPECT_THROW(SharedBytes(tracked.backing, c.start, c.count), TarselError) << c.what;
  EXPECT_NO_THROW(SharedBytes(tracked.backing, 10, 6));
  EXPECT_THROW(SharedBytes(nullptr, 0, 0), TarselError);
}

TEST(SharedBytesTest, BackingWithoutMemoryHoldsOnlyEmptyWindows) {
  auto backing = SharedMutableBytes::make({}, SharedMutableBytes::freeHeapBlock);
  SharedBytes empty(backing);
  EXPECT_EQ(empty.count(), 0);
  EXPECT_EQ(empty.data(), nullptr);
  EXPECT_TRUE(empty.span().empty());
  EXPECT_EQ(empty.slice(0, 0).count(), 0);
  EXPECT_THROW(SharedBytes(backing, 0, 1), TarselError);
}

} // namespace
} // namespace TarselRuntime
