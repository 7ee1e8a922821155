#include "TarselRuntime/Arrays/SharedMaskedTensor.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace TarselRuntime;
using TarselRuntimeTests::errorText;

namespace {

SharedMaskedTensorRequirements requirements(std::vector<int64_t> valueShape,
                                            std::vector<int64_t> bitmaskShape,
                                            ScalarType valueType = ScalarType::float32) {
  return SharedMaskedTensorRequirements(NDArrayDescriptor(valueType, std::move(valueShape)),
                                        NDArrayDescriptor(ScalarType::uint1, std::move(bitmaskShape)));
}

TEST(SharedMaskedTensorRequirements, ResolutionAndStoredCount) {
  struct Case {
    std::vector<int64_t> values, bitmask;
    bool resolved;
    std::optional<int64_t> nonZeroCount;
  };
  const Case cases[] = {
      {{5}, {4, 4}, true, 5},
      {{}, {4, 4}, false, std::nullopt},
      {{-1}, {4, 4}, false, std::nullopt},
      {{5, -1}, {4, 4}, false, std::nullopt},
      {{5}, {-1, 4}, false, 5},
      {{0}, {4, 4}, true, 0},
  };
  for (const Case &c : cases) {
    SharedMaskedTensorRequirements r = requirements(c.values, c.bitmask);
    EXPECT_EQ(r.isResolved(), c.resolved) << formatIntList(c.values) << formatIntList(c.bitmask);
    EXPECT_EQ(r.nonZeroCount(), c.nonZeroCount) << formatIntList(c.values);
  }
}

TEST(SharedMaskedTensorRequirements, DenseShapeAndTrivialListsComeFromTheBitmask) {
  SharedMaskedTensorRequirements r = requirements({5}, {4, 4}, ScalarType::int8);
  EXPECT_EQ(r.scalarType(), ScalarType::int8);
  EXPECT_EQ(r.shape(), (std::vector<int64_t>{4, 4}));
  EXPECT_EQ(r.rank(), 2);
  EXPECT_EQ(r.alignments(), (std::vector<int64_t>{1, 1, 1}));
  EXPECT_EQ(r.interleave(), (std::vector<int64_t>{1, 1}));
  EXPECT_EQ(r, requirements({5}, {4, 4}, ScalarType::int8));
  EXPECT_FALSE(r == requirements({5}, {4, 4}, ScalarType::int16));
  EXPECT_FALSE(r == requirements({5}, {2, 8}, ScalarType::int8));
}

TEST(SharedMaskedTensor, AllocatesTwoSeparatePackedBlocks) {
  struct Case {
    std::vector<int64_t> values, bitmask;
    int64_t valueBytes, bitmaskBytes;
  };
  const Case cases[] = {
      {{5}, {4, 4}, 20, 2},
      {{0}, {4, 4}, 0, 2},
      {{3}, {3, 3}, 12, 2},
      {{1}, {}, 4, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(formatIntList(c.bitmask));
    const SharedMaskedTensorRequirements r = requirements(c.values, c.bitmask);
    SharedMaskedTensor tensor(r);
    EXPECT_EQ(tensor.values.storage().availableByteCount(), c.valueBytes);
    EXPECT_EQ(tensor.bitmask.storage().availableByteCount(), c.bitmaskBytes);
    EXPECT_EQ(tensor.values.storage().offset(), 0);
    EXPECT_EQ(tensor.bitmask.storage().offset(), 0);
    EXPECT_NE(tensor.values.storage().box(), tensor.bitmask.storage().box());
    EXPECT_FALSE(tensor.values.storage().box()->hasDeallocationHook());
    EXPECT_EQ(tensor.nonZeroCount(), c.values[0]);
    EXPECT_EQ(tensor.scalarType(), ScalarType::float32);
    EXPECT_EQ(tensor.shape(), c.bitmask);
    EXPECT_EQ(tensor.rank(), static_cast<int64_t>(c.bitmask.size()));
    EXPECT_EQ(tensor.bitmask.scalarType(), ScalarType::uint1);
    EXPECT_EQ(tensor.requirements(), r);
  }
}

TEST(SharedMaskedTensor, RefusesRequirementsItCannotStore) {
  const std::string valuesLayout = "Failed to construct SharedMaskedTensor because valuesLayout had "
                                   "non-trivial interleave, or non-trivial dimension ordering or is "
                                   "non-contiguous: ";
  const std::string bitmaskLayout = "Failed to construct SharedMaskedTensor because bitmaskLayout "
                                    "had non-trivial interleave, or non-trivial dimension ordering "
                                    "or is non-contiguous: ";
  struct Case {
    const char *what;
    SharedMaskedTensorRequirements requirements;
    std::string errorStart;
  };
  const Case cases[] = {
      {"dynamic bitmask", requirements({5}, {-1, 4}),
       "SharedMaskedTensorRequirements must be resolved when creating SharedMaskedTensor."},
      {"no value count", requirements({}, {4, 4}),
       "SharedMaskedTensorRequirements must be resolved when creating SharedMaskedTensor."},
      {"values of rank 2", requirements({5, 1}, {4, 4}),
       "Failed to allocate storage for \"values\" of SharedMaskedTensor because rank of layout is "
       "not 1: "},
      {"byte bitmask",
       SharedMaskedTensorRequirements(NDArrayDescriptor(ScalarType::float32, {5}),
                                      NDArrayDescriptor(ScalarType::uint8, {4, 4})),
       "Failed to allocate storage for \"bitmask\" of SharedMaskedTensor because scalar type in "
       "layout is not uint1: "},
      {"padded values",
       SharedMaskedTensorRequirements(NDArrayDescriptor(ScalarType::float32, {5}, {1, 2}, {1}, {0}),
                                      NDArrayDescriptor(ScalarType::uint1, {4, 4})),
       valuesLayout},
      {"interleaved values",
       SharedMaskedTensorRequirements(NDArrayDescriptor(ScalarType::float32, {8}, {}, {4}, {0}),
                                      NDArrayDescriptor(ScalarType::uint1, {4, 4})),
       valuesLayout},
      {"reordered bitmask",
       SharedMaskedTensorRequirements(NDArrayDescriptor(ScalarType::float32, {5}),
                                      NDArrayDescriptor(ScalarType::uint1, {4, 4}, {}, {1, 1}, {1, 0})),
       bitmaskLayout},
  };
  for (const Case &c : cases) {
    const std::string error = errorText([&] { SharedMaskedTensor tensor(c.requirements); });
    EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << c.what << ": " << error;
  }
}

TEST(SharedMaskedTensor, MutableViewPairWritesIntoTheTensor) {
  SharedMaskedTensor tensor(requirements({2}, {2, 4}, ScalarType::int16));
  SharedMaskedTensor::MutableRawView views = tensor.mutableRawView();
  EXPECT_EQ(views.valuesRef.startAddress(), tensor.values.storage().baseAddress());
  EXPECT_EQ(views.valuesRef.multiStorageBox(), tensor.values.storage().box().get());
  EXPECT_EQ(views.bitmaskRef.multiStorageBox(), tensor.bitmask.storage().box().get());
  EXPECT_EQ(views.bitmaskRef.scalarType(), ScalarType::uint1);

  NDArrayMutableRawView(views.valuesRef).view<int16_t>()._start()[1] = -3;
  *views.bitmaskRef.startAddress() = std::byte{0x81};
  SharedMaskedTensor::RawView read = tensor.rawView();
  EXPECT_EQ(read._values.view<int16_t>()._start()[1], -3);
  EXPECT_EQ(read._bitmask.bytes()[0], std::byte{0x81});
}

TEST(SharedMaskedTensor, NonZeroCountNeedsAFirstDimension) {
  SharedMaskedTensor tensor(SharedNDArray(NDArrayDescriptor(ScalarType::float32, {})),
                            SharedNDArray(NDArrayDescriptor(ScalarType::uint1, {4})));
  EXPECT_THROW(tensor.nonZeroCount(), TarselError);
}

} // namespace
