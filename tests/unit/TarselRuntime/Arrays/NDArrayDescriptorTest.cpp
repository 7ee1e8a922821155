#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayLayout.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

using namespace TarselRuntime;
using V = std::vector<int64_t>;
using TarselRuntimeTests::expectError;

namespace {

NDArrayDescriptor make(ScalarType t, V shape, V alignments, V interleave) {
  V ordering = identityOrdering(shape.size());
  return NDArrayDescriptor(t, std::move(shape), std::move(alignments), std::move(interleave),
                           std::move(ordering));
}

TEST(NDArrayDescriptor, StridesAndByteCounts) {
  struct Case {
    ScalarType type;
    V shape, alignments, interleave, strides;
    int64_t bytes;
  } cases[] = {
      {ScalarType::float32, {}, {}, {}, {}, 4},
      {ScalarType::uint1, {}, {}, {}, {}, 1},
      {ScalarType::int4, {3}, {}, {1}, {1}, 2},
      {ScalarType::float32, {2, 0, 5}, {}, {1, 1, 1}, {0, 0, 0}, 0},
      {ScalarType::int8, {2, 3}, {1, 8, 1}, {1, 1}, {8, 1}, 16},
      {ScalarType::float32, {8, 3}, {}, {4, 1}, {12, 4}, 96},
      {ScalarType::cfloat64, {2}, {}, {1}, {1}, 32},
  };
  for (const Case &c : cases) {
    NDArrayDescriptor d = make(c.type, c.shape, c.alignments, c.interleave);
    EXPECT_EQ(d.preferredStrides().toVector(), c.strides) << d.description();
    EXPECT_EQ(d.minimumByteCount(), c.bytes) << d.description();
  }
}

TEST(NDArrayDescriptor, ConstructionRules) {
  expectError([] { make(ScalarType::float32, {2, 3}, {1, 1}, {1, 1}); },
              "Shape with 2 dimensions requires 3 alignments.");
  expectError([] { make(ScalarType::float32, {2, 3}, {}, {1}); },
              "Shape with 2 dimensions requires 2 interleave dimensions.");
  expectError([] { make(ScalarType::float32, {2, 3}, {}, {1, 2}); },
              "Dimension 1 length 3 not divisible by interleave 2 is unsupported.");
  expectError(
      [] { NDArrayDescriptor(ScalarType::float32, V{2, 3}, V{}, V{1, 1}, V{0}); },
      "Shape with 2 dimensions requires 2 ordering dimensions.");
  // Factors and alignments below 1 are refused rather than dividing by zero later.
  expectError([] { make(ScalarType::float32, {2, 3}, {}, {0, 1}); },
              "Interleave factor 0 of dimension 0 must be at least 1.");
  expectError([] { make(ScalarType::float32, {2, 3}, {1, 0, 1}, {1, 1}); },
              "Alignment 0 at position 1 must be at least 1.");
  expectError([] { NDArrayDescriptor(ScalarType::float32, V{-2}); },
              "Dimension 0 has invalid length -2.");
}

TEST(NDArrayDescriptor, DynamicDimensions) {
  NDArrayDescriptor d(ScalarType::float32, V{-1, 7});
  EXPECT_TRUE(d.hasDynamicShape());
  EXPECT_EQ(d.resolvingDynamicDimensions({4, 7}).shape(), (V{4, 7}));
  EXPECT_FALSE(d.resolvingDynamicDimensions({4, 7}).hasDynamicShape());
  EXPECT_TRUE(d.resolvingDynamicDimensions({-1, 7}).hasDynamicShape());
  NDArrayDescriptor clash(ScalarType::float32, V{-1, 6});
  expectError([&] { clash.resolvingDynamicDimensions({4, 7}); },
              "Shape at dimension 1 of 7 is not a valid substitution for source shape [-1, 6]");
  expectError([&] { d.resolvingDynamicDimensions({4}); },
              "resolvingDynamicDimensions provided shape of rank 1, which does not match current "
              "descriptor rank of 2");
  expectError([&] { d.minimumByteCount(); },
              "MinimumByteCount cannot be determined for descriptor with dynamic shape: [-1, 7]");
  expectError([&] { d.preferredStrides(); },
              "Cannot access preferred strides on descriptor with unresolved shape.");
  expectError([&] { d.defaultLayout(); },
              "Cannot make a Tensor.Layout from an unresolved TensorRequirements");
}

TEST(NDArrayDescriptor, FromProgramView) {
  const int64_t shape[] = {2, 4};
  const int32_t alignments[] = {1, 8, 1};
  const int32_t interleave[] = {1, 2};
  NDArrayDescriptor::View view{2, ScalarType::int16, shape, alignments, interleave, nullptr};
  NDArrayDescriptor d(view);
  EXPECT_EQ(d.shape(), (V{2, 4}));
  EXPECT_EQ(d.alignments(), (V{1, 8, 1}));
  EXPECT_EQ(d.interleave(), (V{1, 2}));
  EXPECT_EQ(d.ordering(), (V{0, 1}));
  NDArrayDescriptor::View bare{3, ScalarType::int8, nullptr, nullptr, nullptr, nullptr};
  EXPECT_EQ(NDArrayDescriptor(bare).interleave(), (V{1, 1, 1}));
  EXPECT_EQ(NDArrayDescriptor::storageKindFromSerializedId(0), NDArrayDescriptor::StorageKind::bytes);
  EXPECT_EQ(NDArrayDescriptor::storageKindFromSerializedId(1), std::nullopt);
}

TEST(NDArrayDescriptor, EqualityAndDynamicMarker) {
  EXPECT_EQ(NDArrayDescriptor(ScalarType::int8, V{2}), NDArrayDescriptor(ScalarType::int8, V{2}));
  EXPECT_FALSE(NDArrayDescriptor(ScalarType::int8, V{2}) ==
               NDArrayDescriptor(ScalarType::uint8, V{2}));
  EXPECT_FALSE(make(ScalarType::int8, {2, 3}, {1, 8, 1}, {1, 1}) ==
               NDArrayDescriptor(ScalarType::int8, V{2, 3}));
}

TEST(NDArrayLayout, FromDescriptor) {
  NDArrayLayout layout = make(ScalarType::float32, {8, 3}, {}, {4, 1}).defaultLayout();
  EXPECT_EQ(layout.strides().toVector(), (V{12, 4}));
  const int64_t index[] = {5, 2};
  EXPECT_EQ(layout.elementOffset(index), 21);
  ShapeAndStrides e = layout.expanded();
  EXPECT_EQ(e.shape.toVector(), (V{2, 3, 4}));
  EXPECT_EQ(e.strides.toVector(), (V{12, 4, 1}));
  EXPECT_EQ(layout.requiredByteCount(), 96);
  EXPECT_FALSE(layout.hasTrivialInterleave());
  EXPECT_TRUE(layout.hasTrivialOrdering());
  // Its descriptor describes the same layout.
  NDArrayDescriptor back(layout);
  EXPECT_EQ(back.preferredStrides(), layout.strides());
  EXPECT_EQ(back.defaultLayout(), layout);
}

TEST(NDArrayLayout, RequiredByteCount) {
  struct Case {
    ScalarType type;
    V shape, strides, interleave;
    int64_t bytes;
  } cases[] = {
      {ScalarType::float32, {4, 3}, {12, 4}, {4, 1}, 48},
      {ScalarType::uint4, {3}, {1}, {1}, 2},
      {ScalarType::int8, {2, 3}, {3, 1}, {1, 1}, 6},
      {ScalarType::int8, {2, 3}, {6, 2}, {1, 1}, 11},
      {ScalarType::int2, {}, {}, {}, 1},
      {ScalarType::float32, {2, 0}, {0, 0}, {1, 1}, 0},
  };
  for (const Case &c : cases) {
    NDArrayLayout layout(c.type, c.shape, c.strides, c.interleave);
    EXPECT_EQ(layout.requiredByteCount(), c.bytes) << formatIntList(c.shape);
  }
  EXPECT_THROW(NDArrayLayout(ScalarType::int8, V{3}, V{-1}).requiredByteCount(), TarselError);
  // A layout of an empty shape has zero strides; its descriptor stays valid.
  NDArrayLayout empty = NDArrayDescriptor(ScalarType::float32, V{2, 0}).defaultLayout();
  EXPECT_EQ(empty.strides().toVector(), (V{0, 0}));
  EXPECT_EQ(NDArrayDescriptor(empty).minimumByteCount(), 0);
}

TEST(NDArrayLayout, AssembledListsAreChecked) {
  expectError([] { NDArrayLayout(ScalarType::int8, V{2, 3}, V{1}); },
              "Strides and shape must have same number of elements.");
  expectError([] { NDArrayLayout(ScalarType::int8, V{2, 3}, V{3, 1}, V{1}); },
              "Interleave and shape must have same number of elements.");
  expectError([] { NDArrayLayout(ScalarType::int8, V{2, 3}, V{3, 1}, V{1, 1}, V{0}); },
              "Ordering and shape must have same number of elements");
  EXPECT_EQ(NDArrayLayout(ScalarType::int8, V{}).scalarCount(), 1);
  EXPECT_EQ(NDArrayLayout(ScalarType::int8, V{4, 0}).scalarCount(), 0);
}

} // namespace
