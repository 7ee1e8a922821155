#include "TarselRuntime/Arrays/LayoutIndexing.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

using namespace TarselRuntime;
using TarselNumerics::ScalarType;
using V = std::vector<int64_t>;
using TarselRuntimeTests::expectError;

namespace {

TEST(LayoutIndexing, PreferredStrides) {
  struct Case {
    V shape, alignments, interleave, strides;
    int64_t count;
  } cases[] = {
      {{2, 3}, {}, {1, 1}, {3, 1}, 6},
      {{2, 3}, {1, 16, 1}, {1, 1}, {16, 1}, 32},
      {{2, 3}, {8, 1, 1}, {1, 1}, {3, 1}, 8},
      {{4, 6}, {}, {2, 1}, {12, 2}, 24},
      {{8, 3}, {}, {4, 1}, {12, 4}, 24},
      {{2, 0}, {}, {1, 1}, {0, 0}, 0},
      {{}, {4}, {}, {}, 4},
      {{}, {}, {}, {}, 1},
  };
  for (const Case &c : cases) {
    PreferredStrides p = preferredStrides(c.shape, c.alignments, c.interleave);
    EXPECT_EQ(p.strides.toVector(), c.strides) << formatIntList(c.shape);
    EXPECT_EQ(p.elementCount, c.count) << formatIntList(c.shape);
  }
}

TEST(LayoutIndexing, PreferredStridesRefusesBadListsAndNonPositiveFactors) {
  expectError([] { preferredStrides(V{2, 3}, V{1, 1}, V{1, 1}); },
              "alignments must be empty or have rank + 1 (3) elements");
  expectError([] { preferredStrides(V{2, 3}, V{}, V{1}); }, "interleave must have rank (2) elements");
  // Factors or alignments of 0 would otherwise divide by zero.
  expectError([] { preferredStrides(V{2, 3}, V{}, V{0, 1}); },
              "Interleave factor 0 of dimension 0 must be at least 1.");
  expectError([] { preferredStrides(V{2, 3}, V{1, 0, 1}, V{1, 1}); },
              "Alignment 0 at position 1 must be at least 1.");
  // Overflow is an error, not a wrap.
  EXPECT_THROW(preferredStrides(V{int64_t(1) << 40, int64_t(1) << 40}, V{}, V{1, 1}), TarselError);
}

TEST(LayoutIndexing, DenseStridesAndInterleaveFactors) {
  EXPECT_EQ(denseStrides(V{2, 3, 4}).toVector(), (V{12, 4, 1}));
  EXPECT_EQ(denseStrides(V{5}).toVector(), (V{1}));
  EXPECT_TRUE(denseStrides(V{}).empty());
  EXPECT_EQ(interleaveFactors(InterleaveLayout{1, 4}, 3).toVector(), (V{1, 4, 1}));
  EXPECT_EQ(interleaveFactors(std::nullopt, 2).toVector(), (V{1, 1}));
  expectError([] { interleaveFactors(InterleaveLayout{3, 4}, 3); },
              "Interleaved dimension 3 out of range for rank 3");
  expectError([] { interleaveFactors(InterleaveLayout{0, 0}, 3); },
              "Interleaved dimension factor must be greater than 0, got 0");
  EXPECT_EQ(singleInterleavedDimension(V{1, 2, 1}), (InterleaveLayout{1, 2}));
  EXPECT_EQ(singleInterleavedDimension(V{}), std::nullopt);
  expectError([] { singleInterleavedDimension(V{1, 2, 2}); },
              "Found ndArray with multiple interleaved dimensions which is not supported [1, 2, 2]");
}

TEST(LayoutIndexing, ShapeDivisibleByInterleave) {
  expectError([] { checkShapeDivisibleByInterleave(V{6, 5}, V{2, 2}); },
              "Dimension 1 length 5 not divisible by interleave 2 is unsupported.");
  EXPECT_NO_THROW(checkShapeDivisibleByInterleave(V{-1, 4}, V{2, 2}));
}

TEST(LayoutIndexing, ExpandInterleave) {
  struct Case {
    V shape, strides, interleave, expShape, expStrides;
  } cases[] = {
      {{4, 6}, {12, 2}, {2, 1}, {2, 6, 2}, {12, 2, 1}},
      {{2, 6}, {12, 2}, {2, 1}, {2, 6}, {1, 2}},
      {{4, 6}, {12, 2}, {1, 1}, {4, 6}, {12, 2}},
      {{8, 3}, {12, 4}, {4, 1}, {2, 3, 4}, {12, 4, 1}},
  };
  for (const Case &c : cases) {
    ShapeAndStrides e = expandInterleave(c.shape, c.strides, c.interleave);
    EXPECT_EQ(e.shape.toVector(), c.expShape);
    EXPECT_EQ(e.strides.toVector(), c.expStrides);
  }
}

TEST(LayoutIndexing, ByteRange) {
  struct Case {
    V shape, strides;
    ScalarType type;
    int64_t lowest, end;
  } cases[] = {
      {{3}, {1}, ScalarType::float32, 0, 12},
      {{3}, {1}, ScalarType::int4, 0, 2},
      {{3}, {-1}, ScalarType::float32, -8, 4},
      {{3}, {-1}, ScalarType::uint2, -1, 1}, // partial bytes below the origin count whole
      {{2, 0}, {5, 1}, ScalarType::float32, 0, 0},
      {{}, {}, ScalarType::float32, 0, 4},
      {{2, 3}, {6, 2}, ScalarType::int8, 0, 11},
  };
  for (const Case &c : cases) {
    ByteRange r = byteRange(c.shape, c.strides, c.type);
    EXPECT_EQ(r.lowest, c.lowest) << formatIntList(c.shape) << formatIntList(c.strides);
    EXPECT_EQ(r.end, c.end) << formatIntList(c.shape) << formatIntList(c.strides);
  }
  expectError([] { byteRange(V{3}, V{}, ScalarType::int8); },
              "shape and strides must have the same count");
}

TEST(LayoutIndexing, Contiguity) {
  EXPECT_TRUE(isContiguousLayout(V{1, 4}, V{100, 1}));
  EXPECT_FALSE(isContiguousLayout(V{2, 4}, V{8, 1}));
  EXPECT_TRUE(isContiguousLayout(V{0, 5}, V{7, 3}));
  EXPECT_TRUE(isContiguousLayout(V{}, V{}));
  EXPECT_EQ(contiguousElementCount(V{1, 4}, V{100, 1}), 4);
  EXPECT_EQ(contiguousElementCount(V{2, 3}, V{3, 1}), 6);
  EXPECT_EQ(contiguousElementCount(V{2, 3}, V{1, 2}), std::nullopt);
  EXPECT_EQ(contiguousElementCount(V{}, V{}), 1);
  EXPECT_EQ(firstNonContiguousDimension(V{2, 3, 4}, V{100, 4, 1}), 0);
  EXPECT_EQ(firstNonContiguousDimension(V{2, 3, 4}, V{12, 5, 1}), 1);
  EXPECT_EQ(firstNonContiguousDimension(V{2, 3, 4}, V{12, 4, 1}), std::nullopt);
  V factors{1, 2, 1};
  EXPECT_EQ(firstNonContiguousDimension(V{2, 4, 4}, V{16, 4, 1}, std::span<const int64_t>(factors)),
            0);
}

TEST(LayoutIndexing, IndexBoundsAndOffsets) {
  EXPECT_EQ(linearOffset(V{1, 2}, V{3, 1}), 5);
  EXPECT_EQ(linearOffset(V{}, V{}), 0);
  expectError([] { checkIndexInBounds(V{1, 3}, V{2, 3}); },
              "Index 3 is out of bounds for dimension 1 with size 3");
  expectError([] { checkIndexInBounds(V{-1, 0}, V{2, 3}); },
              "Index -1 is out of bounds for dimension 0 with size 2");
  expectError([] { checkIndexInBounds(V{1}, V{2, 3}); },
              "Index of rank 1 is not equal to tensor rank 2");
}

// Walks every contiguous run and checks that together they give exactly the
// offsets of the view in row-major order.
TEST(LayoutIndexing, ContiguousRunsCoverTheViewInOrder) {
  struct Case {
    V shape, strides;
    std::vector<OffsetRange> runs;
  } cases[] = {
      {{2, 3, 4}, {100, 4, 1}, {{0, 12}, {100, 112}}},
      {{2, 3}, {3, 1}, {{0, 6}}},
      {{2, 2}, {1, 2}, {{0, 1}, {2, 3}, {1, 2}, {3, 4}}},
      {{2, 3, 2}, {12, 4, 1}, {{0, 2}, {4, 6}, {8, 10}, {12, 14}, {16, 18}, {20, 22}}},
  };
  for (const Case &c : cases) {
    V cursor(c.shape.size(), 0);
    std::vector<OffsetRange> runs;
    for (int guard = 0; guard < 100; ++guard) {
      OffsetRange r = contiguousRun(cursor, c.shape, c.strides);
      if (r == OffsetRange{0, 0})
        break;
      runs.push_back(r);
    }
    EXPECT_EQ(runs, c.runs) << formatIntList(c.shape) << formatIntList(c.strides);
  }
}

TEST(LayoutIndexing, Slicing) {
  std::vector<TensorRangeExpression> exprs{TensorRangeExpression::range(1, 3),
                                           TensorRangeExpression::all(),
                                           TensorRangeExpression::closed(0, 1)};
  std::vector<IndexRange> ranges = resolveRanges(exprs, V{4, 5, 6, 7});
  EXPECT_EQ(ranges, (std::vector<IndexRange>{{1, 3}, {0, 5}, {0, 2}}));
  EXPECT_EQ(sliceOffset(ranges, V{210, 42, 7, 1}), 210);
  EXPECT_EQ(slicedShape(V{4, 5, 6, 7}, ranges).toVector(), (V{2, 5, 2, 7}));
  std::vector<TensorRangeExpression> tooMany(3, TensorRangeExpression::all());
  expectError([&] { resolveRanges(tooMany, V{4, 5}); },
              "Rank mismatch: 3 must be less than or equal to 2");
  std::vector<TensorRangeExpression> outside{TensorRangeExpression::from(2),
                                             TensorRangeExpression::upTo(6)};
  expectError([&] { resolveRanges(outside, V{4, 5}); },
              "Converted TensorRangeExpression was 0..<6 but must be within bounds 0..<5");
}

} // namespace
