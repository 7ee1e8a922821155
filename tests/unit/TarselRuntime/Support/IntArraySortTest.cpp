// Sorting int64 lists by a caller's comparison.

#include "TarselRuntime/Support/IntArraySort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using TarselRuntime::intArraySort;

TEST(IntArraySortTest, SortsAscendingAndDescending) {
  std::vector<int64_t> values{3, -1, 7, 0, 3, -9};
  intArraySort(values, std::less<>());
  EXPECT_EQ(values, (std::vector<int64_t>{-9, -1, 0, 3, 3, 7}));
  intArraySort(values, std::greater<>());
  EXPECT_EQ(values, (std::vector<int64_t>{7, 3, 3, 0, -1, -9}));
}

TEST(IntArraySortTest, EntriesThatCompareEqualKeepTheirOrder) {
  // By magnitude: -2 and 2 compare equal and stay in the order given.
  std::vector<int64_t> values{-2, 1, 2, -1, 0, 2, -2};
  intArraySort(values, [](int64_t a, int64_t b) { return std::llabs(a) < std::llabs(b); });
  EXPECT_EQ(values, (std::vector<int64_t>{0, 1, -1, -2, 2, 2, -2}));
}

TEST(IntArraySortTest, OnlyTheSortedListChanges) {
  const std::vector<int64_t> original{5, 4, 3};
  std::vector<int64_t> copy = original;
  intArraySort(copy, std::less<>());
  EXPECT_EQ(copy, (std::vector<int64_t>{3, 4, 5}));
  EXPECT_EQ(original, (std::vector<int64_t>{5, 4, 3}));
  std::vector<int64_t> empty;
  intArraySort(empty, std::less<>());
  EXPECT_TRUE(empty.empty());
}

} // namespace
