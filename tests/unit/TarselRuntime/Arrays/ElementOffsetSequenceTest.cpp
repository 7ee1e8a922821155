#include "TarselRuntime/Arrays/ElementOffsetSequence.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

using namespace TarselRuntime;
using TarselNumerics::ScalarType;
using TarselRuntimeTests::errorText;

namespace {

using List = std::vector<int64_t>;

List drain(ElementOffsetSequence sequence) {
  List offsets;
  while (std::optional<int64_t> offset = sequence.next())
    offsets.push_back(*offset);
  // A finished walk stays finished.
  EXPECT_FALSE(sequence.next().has_value());
  return offsets;
}

// Index-based reference: every index in row-major order, placed by
// (i / k) × stride + i % k on an interleaved dimension and i × stride
// elsewhere.
List referenceOffsets(const List &shape, const List &strides, const List &interleave) {
  List offsets;
  for (int64_t n : shape)
    if (n == 0)
      return offsets;
  List index(shape.size(), 0);
  while (true) {
    int64_t offset = 0;
    for (std::size_t d = 0; d < shape.size(); ++d) {
      const int64_t k = interleave.empty() ? 1 : interleave[d];
      offset += k == 1 ? index[d] * strides[d] : (index[d] / k) * strides[d] + index[d] % k;
    }
    offsets.push_back(offset);
    std::size_t d = shape.size();
    while (d > 0 && ++index[d - 1] == shape[d - 1])
      index[--d] = 0;
    if (d == 0)
      return offsets;
  }
}

TEST(ElementOffsetSequence, HandsOutOffsetsInRowMajorIndexOrder) {
  EXPECT_EQ(drain(makeOffsetIterator(List{2, 3}, List{3, 1})), (List{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(drain(makeOffsetIterator(List{2, 3}, List{1, 2})), (List{0, 2, 4, 1, 3, 5}));
}

TEST(ElementOffsetSequence, InterleavedDimensionStepsThroughBlocks) {
  const List offsets = drain(makeOffsetIterator(List{8, 3}, List{12, 4}, List{4, 1}));
  ASSERT_EQ(offsets.size(), 24u);
  const List head{0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, 12, 16};
  EXPECT_EQ(List(offsets.begin(), offsets.begin() + head.size()), head);
  EXPECT_EQ(offsets, referenceOffsets({8, 3}, {12, 4}, {4, 1}));
}

TEST(ElementOffsetSequence, MatchesIndexBasedReference) {
  struct Case {
    List shape, strides, interleave;
  };
  const std::vector<Case> cases = {
      {{5}, {3}, {}},
      {{2, 3, 4}, {12, 4, 1}, {}},
      {{2, 3, 4}, {1, 2, 6}, {}},
      {{4, 6}, {-6, 1}, {}},                // negative stride
      {{3, 4, 2}, {0, 2, 1}, {}},           // broadcast stride 0
      {{2, 8, 3}, {100, 12, 4}, {1, 4, 1}}, // interleaved middle dimension
      {{3, 8}, {20, 8}, {1, 4}},            // interleaved innermost, padded blocks
      {{4, 3}, {12, 4}, {4, 1}},            // a single block
      {{2, 1, 1, 3, 1, 2}, {6, 9, 9, 2, 9, 1}, {}},
      {{2, 2, 2, 2, 2, 2, 2}, {64, 32, 16, 8, 4, 2, 1}, {}}, // rank above the inline five
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(formatIntList(c.shape) + " " + formatIntList(c.strides));
    EXPECT_EQ(drain(makeOffsetIterator(c.shape, c.strides, c.interleave)),
              referenceOffsets(c.shape, c.strides, c.interleave));
  }
}

TEST(ElementOffsetSequence, EmptyAndRankZero) {
  EXPECT_TRUE(drain(makeOffsetIterator(List{2, 0, 3}, List{0, 3, 1})).empty());
  EXPECT_EQ(drain(makeOffsetIterator(List{}, List{})), List{0});
}

TEST(ElementOffsetSequence, RefusesInconsistentLists) {
  EXPECT_EQ(errorText([] { makeOffsetIterator(List{2, 3}, List{1}); }),
            "Strides [1] must have same number of elements as shape [2, 3]");
  EXPECT_EQ(errorText([] { makeOffsetIterator(List{2, 3}, List{3, 1}, List{1}); }),
            "Interleave [1] must have same number of elements as shape [2, 3]");
  EXPECT_THROW(makeOffsetIterator(List{4}, List{1}, List{0}), TarselError);
  EXPECT_THROW(makeOffsetIterator(List{-1}, List{1}), TarselError);
  EXPECT_THROW(makeOffsetIterator(List{3, 3}, List{INT64_MAX / 2, 1}), TarselError);
}

// A read view of `shape`/`strides` over enough float32 storage.
NDArrayRawView viewOf(std::vector<std::byte> &storage, const List &shape, const List &strides,
                      std::optional<InterleaveLayout> interleave = std::nullopt) {
  storage.assign(4096, std::byte{0});
  return NDArrayRawView(std::span<const std::byte>(storage), 0, ScalarType::float32, shape,
                        strides, interleave);
}

TEST(ElementOffsetSequence, BroadcastRepeatsAlongMissingAndUnitDimensions) {
  std::vector<std::byte> storage;
  const NDArrayRawView view = viewOf(storage, {3, 1}, {5, 1});
  const List offsets = drain(view.broadcastOffsetIterator(List{2, 3, 4}));
  EXPECT_EQ(offsets, referenceOffsets({2, 3, 4}, {0, 5, 0}, {}));
  ASSERT_EQ(offsets.size(), 24u);
  EXPECT_EQ(List(offsets.begin(), offsets.begin() + 8), (List{0, 0, 0, 0, 5, 5, 5, 5}));
}

TEST(ElementOffsetSequence, BroadcastKeepsInterleave) {
  std::vector<std::byte> storage;
  const NDArrayRawView view = viewOf(storage, {8, 3}, {}, InterleaveLayout{0, 4});
  List once = referenceOffsets({8, 3}, {12, 4}, {4, 1});
  List twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(drain(view.broadcastOffsetIterator(List{2, 8, 3})), twice);
}

TEST(ElementOffsetSequence, BroadcastRefusals) {
  std::vector<std::byte> storage;
  const NDArrayRawView view = viewOf(storage, {3}, {1});
  EXPECT_EQ(errorText([&] { view.broadcastOffsetIterator(List{4}); }),
            "Cannot broadcast dim 0 to 4");
  const NDArrayRawView matrix = viewOf(storage, {2, 3}, {3, 1});
  EXPECT_EQ(errorText([&] { matrix.broadcastOffsetIterator(List{5, 2, 4}); }),
            "Cannot broadcast dim 2 to 4");
  EXPECT_THROW(matrix.broadcastOffsetIterator(List{6}), TarselError);
}

} // namespace
