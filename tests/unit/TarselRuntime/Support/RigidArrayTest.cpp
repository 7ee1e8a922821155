#include "TarselRuntime/Arrays/IndexScratchBuffer.h"
#include "TarselRuntime/Support/RigidArray.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <ranges>
#include <string>
#include <type_traits>
#include <vector>

using TarselRuntime::IndexScratchBuffer;
using TarselRuntime::RigidArray;
using TarselRuntimeTests::refusal;

namespace {

// Strings long enough to live on the heap, so that a lost or doubly
// destroyed element shows up under the sanitizers.
std::string longText(int i) { return "element number " + std::to_string(i) + " of the array"; }

template <class T> std::vector<T> contents(const RigidArray<T> &array) {
  return std::vector<T>(array.begin(), array.end());
}

RigidArray<std::string> filled(int count, int capacity) {
  RigidArray<std::string> array(capacity);
  for (int i = 0; i < count; ++i)
    array.append(longText(i));
  return array;
}

// Records its identifier in a shared log when destroyed; a moved-from
// instance records nothing.
struct Tracked {
  Tracked(int id, std::shared_ptr<std::vector<int>> log) : id(id), log(std::move(log)) {}
  Tracked(Tracked &&other) noexcept : id(std::exchange(other.id, -1)), log(other.log) {}
  Tracked &operator=(Tracked &&other) noexcept {
    id = std::exchange(other.id, -1);
    log = other.log;
    return *this;
  }
  ~Tracked() {
    if (id >= 0)
      log->push_back(id);
  }
  int id;
  std::shared_ptr<std::vector<int>> log;
};

static_assert(!std::is_copy_constructible_v<RigidArray<int>>);
static_assert(!std::is_copy_assignable_v<RigidArray<int>>);
static_assert(std::is_nothrow_move_constructible_v<RigidArray<std::string>>);

TEST(RigidArray, AcceptsExactlyCapacityAppendsWithoutReplacingTheBlock) {
  RigidArray<std::string> array(3);
  const std::string *block = array.data();
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 3; ++i) {
    array.append(longText(i));
    EXPECT_EQ(array.data(), block);
  }
  EXPECT_EQ(refusal([&] { array.append(longText(3)); }), "Overflowed RigidArray");
  EXPECT_EQ(array.data(), block);
  EXPECT_EQ(array.capacity(), 3);
  EXPECT_EQ(contents(array), (std::vector{longText(0), longText(1), longText(2)}));
}

TEST(RigidArray, CapacityZeroAllocatesNothingAndNeedsReallocationBeforeAppend) {
  RigidArray<int> array(0);
  EXPECT_EQ(array.data(), nullptr);
  EXPECT_EQ(array.count(), 0);
  EXPECT_EQ(array.capacity(), 0);
  EXPECT_TRUE(array.span().empty());
  EXPECT_EQ(refusal([&] { array.append(1); }), "Overflowed RigidArray");
  array.reallocate(1);
  array.append(7);
  EXPECT_EQ(contents(array), std::vector<int>{7});
}

TEST(RigidArray, RefusesNegativeAndOverflowingCapacities) {
  EXPECT_EQ(refusal([] { RigidArray<int> array(-1); }), "Array capacity must be nonnegative");
  EXPECT_EQ(refusal([] { RigidArray<int>::repeating(0, -5); }),
            "Array capacity must be nonnegative");
  // 2^62 elements of 8 bytes need 2^65 bytes.
  const std::int64_t huge = std::int64_t(1) << 62;
  EXPECT_EQ(refusal([&] { RigidArray<std::uint64_t> array(huge); }),
            "RigidArray capacity overflow");
  EXPECT_EQ(refusal([&] { RigidArray<std::uint64_t>::repeating(1, huge); }),
            "RigidArray capacity overflow");
  RigidArray<std::uint64_t> small(1);
  small.append(9);
  EXPECT_EQ(refusal([&] { small.reallocate(std::numeric_limits<std::int64_t>::max()); }),
            "RigidArray capacity overflow");
  EXPECT_EQ(small.capacity(), 1);
  EXPECT_EQ(small[0], 9u);
}

TEST(RigidArray, RepeatingFillsExactlyCountCopies) {
  auto array = RigidArray<std::string>::repeating(longText(5), 4);
  EXPECT_EQ(array.count(), 4);
  EXPECT_EQ(array.capacity(), 4);
  EXPECT_EQ(contents(array), std::vector<std::string>(4, longText(5)));
  EXPECT_EQ(refusal([&] { array.append(longText(6)); }), "Overflowed RigidArray");

  auto empty = RigidArray<std::string>::repeating(longText(5), 0);
  EXPECT_EQ(empty.count(), 0);
  EXPECT_EQ(empty.capacity(), 0);
}

TEST(RigidArray, SubscriptReadsAndModifiesInPlaceWithinCount) {
  RigidArray<std::string> array = filled(2, 4);
  array[1] += " (changed)";
  const RigidArray<std::string> &view = array;
  EXPECT_EQ(view[0], longText(0));
  EXPECT_EQ(view[1], longText(1) + " (changed)");
  // Slots 2 and 3 exist but hold no element.
  for (std::int64_t index : {std::int64_t(-1), std::int64_t(2), std::int64_t(4)}) {
    EXPECT_EQ(refusal([&] { (void)array[index]; }), "RigidArray index out of range") << index;
    EXPECT_EQ(refusal([&] { (void)view[index]; }), "RigidArray index out of range") << index;
  }
}

TEST(RigidArray, RemoveReturnsTheElementAndShiftsTheRestDownInOrder) {
  struct Case {
    std::int64_t index;
    std::vector<std::string> remaining;
  };
  const Case cases[] = {
      {0, {longText(1), longText(2), longText(3)}},
      {2, {longText(0), longText(1), longText(3)}},
      {3, {longText(0), longText(1), longText(2)}},
  };
  for (const Case &c : cases) {
    RigidArray<std::string> array = filled(4, 6);
    const std::string *block = array.data();
    EXPECT_EQ(array.remove(c.index), longText(static_cast<int>(c.index))) << c.index;
    EXPECT_EQ(contents(array), c.remaining) << c.index;
    EXPECT_EQ(array.capacity(), 6);
    EXPECT_EQ(array.data(), block);
    // The freed slot is reusable.
    array.append(longText(9));
    EXPECT_EQ(array[3], longText(9));
  }
}

TEST(RigidArray, RemoveRefusesIndicesOutsideTheElements) {
  RigidArray<std::string> array = filled(2, 3);
  EXPECT_EQ(refusal([&] { array.remove(2); }), "Removing past end of array.");
  EXPECT_EQ(refusal([&] { array.remove(5); }), "Removing past end of array.");
  EXPECT_EQ(refusal([&] { array.remove(-1); }), "RigidArray index out of range");
  EXPECT_EQ(contents(array), (std::vector{longText(0), longText(1)}));
  RigidArray<std::string> empty(0);
  EXPECT_EQ(refusal([&] { empty.remove(0); }), "Removing past end of array.");
}

TEST(RigidArray, ReallocateMovesElementsIntoABlockOfExactlyTheRequestedSize) {
  struct Case {
    std::int64_t newCapacity;
    bool keepsBlock;
  };
  // The array holds 3 elements in 5 slots.
  const Case cases[] = {{5, true}, {9, false}, {4, false}, {3, false}};
  for (const Case &c : cases) {
    RigidArray<std::string> array = filled(3, 5);
    const std::string *block = array.data();
    array.reallocate(c.newCapacity);
    EXPECT_EQ(array.capacity(), c.newCapacity);
    EXPECT_EQ(array.data() == block, c.keepsBlock) << c.newCapacity;
    EXPECT_EQ(contents(array), (std::vector{longText(0), longText(1), longText(2)}));
    for (std::int64_t i = 3; i < c.newCapacity; ++i)
      array.append(longText(static_cast<int>(i)));
    EXPECT_EQ(refusal([&] { array.append(longText(99)); }), "Overflowed RigidArray");
  }
}

TEST(RigidArray, ReallocateBelowCountIsRefusedAndChangesNothing) {
  RigidArray<std::string> array = filled(3, 5);
  const std::string *block = array.data();
  for (std::int64_t capacity : {std::int64_t(2), std::int64_t(0), std::int64_t(-1)}) {
    EXPECT_EQ(refusal([&] { array.setCapacity(capacity); }), "RigidArray capacity overflow");
    EXPECT_EQ(array.capacity(), 5);
    EXPECT_EQ(array.data(), block);
  }
  EXPECT_EQ(contents(array), (std::vector{longText(0), longText(1), longText(2)}));
  // setCapacity is the same operation as reallocate.
  array.setCapacity(3);
  EXPECT_EQ(array.capacity(), 3);
  EXPECT_EQ(contents(array), (std::vector{longText(0), longText(1), longText(2)}));
}

TEST(RigidArray, ReallocateToZeroOnEmptyArrayFreesTheBlock) {
  RigidArray<int> array(4);
  array.reallocate(0);
  EXPECT_EQ(array.capacity(), 0);
  EXPECT_EQ(array.data(), nullptr);
}

TEST(RigidArray, OwnsMoveOnlyElements) {
  RigidArray<std::unique_ptr<int>> array(2);
  array.append(std::make_unique<int>(1));
  array.append(std::make_unique<int>(2));
  array.reallocate(3);
  array.append(std::make_unique<int>(3));
  std::unique_ptr<int> first = array.remove(0);
  EXPECT_EQ(*first, 1);
  EXPECT_EQ(*array[0], 2);
  EXPECT_EQ(*array[1], 3);
}

TEST(RigidArray, DestroysEachElementOnceInIndexOrder) {
  auto log = std::make_shared<std::vector<int>>();
  {
    RigidArray<Tracked> array(2);
    array.append(Tracked(0, log));
    array.append(Tracked(1, log));
    array.reallocate(4); // moving the elements destroys none of them
    array.append(Tracked(2, log));
    array.append(Tracked(3, log));
    EXPECT_TRUE(log->empty());
    { Tracked removed = array.remove(1); }
    EXPECT_EQ(*log, std::vector<int>{1});
  }
  EXPECT_EQ(*log, (std::vector<int>{1, 0, 2, 3}));
}

TEST(RigidArray, MovingTransfersTheBlockAndEmptiesTheSource) {
  auto shared = std::make_shared<int>(4);
  std::weak_ptr<int> watch = shared;
  RigidArray<std::shared_ptr<int>> source(2);
  source.append(std::move(shared));
  const auto *block = source.data();

  RigidArray<std::shared_ptr<int>> moved(std::move(source));
  EXPECT_EQ(moved.data(), block);
  EXPECT_EQ(moved.count(), 1);
  EXPECT_EQ(moved.capacity(), 2);
  EXPECT_EQ(source.count(), 0);
  EXPECT_EQ(source.capacity(), 0);
  EXPECT_EQ(source.data(), nullptr);

  RigidArray<std::shared_ptr<int>> target(1);
  target.append(std::make_shared<int>(5));
  target = std::move(moved);
  EXPECT_EQ(target.data(), block);
  EXPECT_EQ(*target[0], 4);
  EXPECT_FALSE(watch.expired());
  target = RigidArray<std::shared_ptr<int>>();
  EXPECT_TRUE(watch.expired());
}

TEST(RigidArray, SpansViewTheInitialisedElements) {
  RigidArray<int> array(5);
  array.append(1);
  array.append(2);
  std::span<int> mutableView = array.mutableSpan();
  ASSERT_EQ(mutableView.size(), 2u);
  EXPECT_EQ(mutableView.data(), array.data());
  mutableView[1] = 20;
  std::span<const int> view = array.span();
  EXPECT_EQ(std::vector<int>(view.begin(), view.end()), (std::vector<int>{1, 20}));
}

TEST(RigidArray, AppendContentsOfCopiesAllElementsWhenThereIsRoom) {
  RigidArray<std::string> array(6);
  array.append(longText(0));
  const std::vector<std::string> contiguous{longText(1), longText(2)};
  array.appendContentsOf(contiguous);
  const std::list<std::string> linked{longText(3)};
  array.appendContentsOf(linked);
  // A sequence of unknown length.
  array.appendContentsOf(std::views::iota(4, 10) |
                         std::views::filter([](int i) { return i < 6; }) |
                         std::views::transform(longText));
  EXPECT_EQ(contents(array), (std::vector{longText(0), longText(1), longText(2), longText(3),
                                          longText(4), longText(5)}));
  EXPECT_EQ(contiguous.front(), longText(1)); // copied, not moved from

  RigidArray<int> ints(3);
  const int block[] = {5, 6, 7};
  ints.appendContentsOf(block);
  EXPECT_EQ(contents(ints), (std::vector<int>{5, 6, 7}));
}

TEST(RigidArray, AppendContentsOfWithoutRoomLeavesTheArrayUnchanged) {
  const std::vector<std::string> three{longText(1), longText(2), longText(3)};
  const std::list<std::string> linked(three.begin(), three.end());
  auto unsized = std::views::iota(1, 100) |
                 std::views::filter([](int i) { return i < 4; }) |
                 std::views::transform(longText);
  auto attempt = [&](auto &&source) {
    RigidArray<std::string> array = filled(1, 3);
    EXPECT_EQ(refusal([&] { array.appendContentsOf(source); }), "Overflowed RigidArray");
    EXPECT_EQ(contents(array), std::vector<std::string>{longText(0)});
    EXPECT_EQ(array.capacity(), 3);
  };
  attempt(three);
  attempt(linked);
  attempt(unsized);

  RigidArray<int> ints(2);
  const int block[] = {1, 2, 3};
  EXPECT_EQ(refusal([&] { ints.appendContentsOf(block); }), "Overflowed RigidArray");
  EXPECT_EQ(ints.count(), 0);
}

// IndexScratchBuffer

bool pointsInto(const void *pointer, const IndexScratchBuffer &buffer) {
  auto address = reinterpret_cast<std::uintptr_t>(pointer);
  auto start = reinterpret_cast<std::uintptr_t>(&buffer);
  return address >= start && address < start + sizeof(IndexScratchBuffer);
}

TEST(IndexScratchBuffer, KeepsUpToTenIndicesInlineAndMoreInAHeapBlockOfExactSize) {
  struct Case {
    std::int64_t value;
    std::int64_t count;
  };
  const Case cases[] = {{7, 0}, {-3, 1}, {42, 10}, {5, 11}, {-1, 37}};
  for (const Case &c : cases) {
    IndexScratchBuffer buffer = TarselRuntime::indexScratchBuffer(c.value, c.count);
    const bool inlined = c.count <= 10;
    EXPECT_EQ(buffer.usesInlineStorage(), inlined) << c.count;
    EXPECT_EQ(buffer.count(), c.count);
    std::span<const std::int64_t> view = buffer.span();
    EXPECT_EQ(view.size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(std::vector<std::int64_t>(view.begin(), view.end()),
              std::vector<std::int64_t>(static_cast<std::size_t>(c.count), c.value));
    if (c.count > 0) {
      EXPECT_EQ(pointsInto(view.data(), buffer), inlined) << c.count;
    }
    EXPECT_EQ(buffer.mutableSpan().data(), view.data());
  }
}

TEST(IndexScratchBuffer, MutableSpanWritesAreVisible) {
  for (std::int64_t count : {std::int64_t(3), std::int64_t(12)}) {
    IndexScratchBuffer buffer(0, count);
    auto indices = buffer.mutableSpan();
    for (std::size_t i = 0; i < indices.size(); ++i)
      indices[i] = static_cast<std::int64_t>(i * i);
    auto view = buffer.span();
    EXPECT_EQ(view[2], 4);
    EXPECT_EQ(view[view.size() - 1], static_cast<std::int64_t>((count - 1) * (count - 1)));
  }
}

TEST(IndexScratchBuffer, RefusesCountsOutsideTheSupportedRange) {
  const std::int64_t counts[] = {-1, std::int64_t(1) << 60, std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t count : counts)
    EXPECT_EQ(refusal([&] { IndexScratchBuffer buffer(0, count); }),
              "IndexScratchBuffer count out of range")
        << count;
}

TEST(IndexScratchBuffer, MovingTakesTheIndicesAndEmptiesTheSource) {
  for (std::int64_t count : {std::int64_t(4), std::int64_t(15)}) {
    IndexScratchBuffer source(9, count);
    source.mutableSpan()[0] = 1;
    IndexScratchBuffer moved(std::move(source));
    EXPECT_EQ(source.count(), 0);
    EXPECT_TRUE(source.span().empty());
    EXPECT_EQ(moved.count(), count);
    EXPECT_EQ(moved.span()[0], 1);
    EXPECT_EQ(moved.span()[static_cast<std::size_t>(count - 1)], 9);
    if (count <= 10) {
      EXPECT_TRUE(pointsInto(moved.span().data(), moved));
    }

    IndexScratchBuffer target(2, 20);
    target = std::move(moved);
    EXPECT_EQ(target.count(), count);
    EXPECT_EQ(target.span()[0], 1);
    EXPECT_TRUE(moved.span().empty());
  }
}

} // namespace
