#include "TarselRuntime/Arrays/DimensionArray.h"

#include <gtest/gtest.h>

using TarselRuntime::DimensionArray;

namespace {

TEST(DimensionArray, InlineUpToFiveEntriesSpilledBeyond) {
  struct Case {
    std::vector<int64_t> entries;
    bool inlineExpected;
  } cases[] = {{{}, true}, {{2, 3}, true}, {{1, 2, 3, 4, 5}, true}, {{1, 2, 3, 4, 5, 6}, false}};
  for (const Case &c : cases) {
    DimensionArray a(c.entries);
    EXPECT_EQ(a.isInline(), c.inlineExpected) << c.entries.size();
    EXPECT_EQ(a.toVector(), c.entries);
  }
  EXPECT_FALSE(DimensionArray::repeating(1, 6).isInline());
  EXPECT_EQ(DimensionArray::repeating(1, 6).toVector(), std::vector<int64_t>(6, 1));
  DimensionArray none = DimensionArray::repeating(7, 0);
  EXPECT_TRUE(none.isInline());
  EXPECT_TRUE(none.empty());
}

TEST(DimensionArray, MutableAccessCopiesSharedSpilledStorage) {
  DimensionArray original{1, 2, 3, 4, 5, 6};
  DimensionArray copy = original;
  EXPECT_EQ(copy.data(), original.data()); // shared until written
  copy.makeMutableStorage()[0] = 42;
  EXPECT_EQ(original[0], 1);
  EXPECT_EQ(copy[0], 42);
  EXPECT_NE(copy.data(), original.data());

  DimensionArray small{1, 2};
  DimensionArray smallCopy = small;
  smallCopy.makeMutableStorage()[1] = 9;
  EXPECT_EQ(small[1], 2);
  EXPECT_EQ(smallCopy[1], 9);
}

TEST(DimensionArray, TextForm) {
  EXPECT_EQ(DimensionArray({2, 3}).description(), "Inline, [2, 3]");
  EXPECT_EQ(DimensionArray().description(), "Inline, []");
  EXPECT_EQ(DimensionArray({1, 2, 3, 4, 5, 6}).description(), "Spilled, [1, 2, 3, 4, 5, 6]");
}

TEST(DimensionArray, EqualityComparesEntriesNotRepresentation) {
  EXPECT_EQ(DimensionArray({1, 2}), DimensionArray({1, 2}));
  EXPECT_FALSE(DimensionArray({1, 2}) == DimensionArray({1, 2, 0}));
  EXPECT_TRUE(TarselRuntime::intSpansEqual(DimensionArray({4, 5}), DimensionArray({4, 5})));
  EXPECT_FALSE(TarselRuntime::intSpansEqual(DimensionArray({4}), DimensionArray({4, 5})));
}

} // namespace
