#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Arrays/UnsafeNDArrayReference.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace TarselRuntime;
using TarselRuntimeTests::errorText;
using TarselRuntimeTests::list;
using TarselRuntimeTests::storageOver;

namespace {

// Reads int32 element `offset` (in elements) of a view.
int32_t at(const NDArrayRawView &view, int64_t offset) {
  return reinterpret_cast<const int32_t *>(view._view().startAddress())[offset];
}

TEST(SharedNDArray, StorageMustHoldTheLayout) {
  std::vector<std::byte> block(16);
  const NDArrayLayout layout(ScalarType::float32, {2, 2});
  SharedNDArray fits(storageOver(block), layout);
  EXPECT_EQ(fits.storage().baseAddress(), block.data());
  EXPECT_EQ(errorText([&] { SharedNDArray(storageOver(block, 4), layout); }),
            "Storage size insufficient for tensor layout. Required: 16 bytes, provided: 12 bytes");
}

TEST(SharedNDArray, DerivesTheLayoutFromSeparateLists) {
  std::vector<std::byte> block(24);
  SharedNDArray array(storageOver(block), {3, 2}, ScalarType::int32);
  EXPECT_EQ(list(array.strides()), (std::vector<int64_t>{2, 1}));
  EXPECT_EQ(list(array.layout().interleave()), (std::vector<int64_t>{1, 1}));
  EXPECT_EQ(list(array.layout().ordering()), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(errorText([&] { SharedNDArray(storageOver(block), {3, 2}, ScalarType::int32, {1}); }),
            "Strides and shape must have same number of elements.");
}

TEST(SharedNDArray, CopiesShareTheirBytes) {
  SharedNDArray one(NDArrayDescriptor(ScalarType::int32, {4}));
  SharedNDArray two = one;
  reinterpret_cast<int32_t *>(two.mutableRawView()._start())[2] = 77;
  EXPECT_EQ(at(one.rawView(), 2), 77);
  EXPECT_EQ(one.view<int32_t>()._start(), two.mutableView<int32_t>()._start());
}

TEST(SharedNDArray, UnsafeCoWSharesUntilTheArrayIsMutated) {
  SharedNDArray shared(NDArrayDescriptor(ScalarType::int32, {2}));
  int32_t *elements = shared.mutableView<int32_t>()._start();
  elements[0] = 1;
  elements[1] = 2;

  NDArray array = shared.unsafeCoW();
  EXPECT_EQ(array.storage().box(), shared.storage().box());
  elements[0] = 10; // seen by the array until it copies
  EXPECT_EQ(array.view<int32_t>()._start()[0], 10);

  array.mutableView<int32_t>()._start()[1] = 20;
  EXPECT_NE(array.storage().box(), shared.storage().box());
  EXPECT_EQ(array.view<int32_t>()._start()[0], 10);
  EXPECT_EQ(elements[1], 2);
}

TEST(SharedNDArray, AliasingSharesPartOfTheSourceBox) {
  std::vector<std::byte> block(64);
  SharedNDArray source(storageOver(block), {64}, ScalarType::uint8);
  const NDArrayDescriptor four(ScalarType::float32, {4});

  SharedNDArray alias = SharedNDArray::aliasing(source, 48, four);
  EXPECT_EQ(alias.storage().box(), source.storage().box());
  EXPECT_EQ(alias.storage().offset(), 48);
  EXPECT_EQ(list(alias.shape()), (std::vector<int64_t>{4}));
  reinterpret_cast<float *>(alias.mutableRawView()._start())[3] = 1.0f;
  float last;
  std::memcpy(&last, block.data() + 60, sizeof last);
  EXPECT_EQ(last, 1.0f);

  // An alias of an alias counts from the source's own offset.
  SharedNDArray inner = SharedNDArray::aliasing(alias, 4, NDArrayDescriptor(ScalarType::int8, {12}));
  EXPECT_EQ(inner.storage().offset(), 52);

  struct Refusal {
    int64_t offset;
    NDArrayDescriptor descriptor;
    std::string error;
  };
  const Refusal refusals[] = {
      {52, four, "Cannot view shared tensor of size 64 at offset 52 as " + four.description()},
      {-4, four, "Cannot view shared tensor of size 64 at offset -4 as " + four.description()},
      {0, NDArrayDescriptor(ScalarType::float32, {-1, 4}), "Trying to alias at unresolved requirements"},
      {int64_t(1) << 62, NDArrayDescriptor(ScalarType::float32, {int64_t(1) << 61}),
       "Array size computation overflows 64-bit integers."},
  };
  for (const Refusal &r : refusals)
    EXPECT_EQ(errorText([&] { SharedNDArray::aliasing(source, r.offset, r.descriptor); }), r.error);
}

TEST(SharedNDArray, CopyToNewStorageMakesADenseDeepCopy) {
  struct Case {
    std::vector<int64_t> shape, strides, interleave;
    int64_t blockElements;
  };
  const Case cases[] = {
      {{3, 2}, {1, 3}, {1, 1}, 6},
      {{8, 3}, {12, 4}, {4, 1}, 24},
      {{2, 3}, {4, 1}, {1, 1}, 7}, // padded rows
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(formatIntList(c.strides));
    std::vector<std::byte> block(static_cast<std::size_t>(c.blockElements) * 4);
    SharedNDArray source(storageOver(block), c.shape, ScalarType::int32, c.strides, c.interleave);
    const NDArrayLayout layout = source.layout();
    auto *elements = reinterpret_cast<int32_t *>(block.data());
    for (int64_t i = 0; i < c.shape[0]; ++i)
      for (int64_t j = 0; j < c.shape[1]; ++j)
        elements[layout.elementOffset(std::vector<int64_t>{i, j})] = int32_t(10 * i + j);

    NDArray copy = source.copyToNewStorage();
    EXPECT_NE(copy.storage().box(), source.storage().box());
    EXPECT_EQ(list(copy.shape()), c.shape);
    EXPECT_EQ(list(copy.strides()), (std::vector<int64_t>{c.shape[1], 1}));
    EXPECT_EQ(list(copy.interleave()), (std::vector<int64_t>{1, 1}));
    const int32_t *dense = copy.view<int32_t>()._start();
    for (int64_t i = 0; i < c.shape[0]; ++i)
      for (int64_t j = 0; j < c.shape[1]; ++j)
        EXPECT_EQ(dense[i * c.shape[1] + j], 10 * i + j) << i << "," << j;
    // The source keeps its elements.
    EXPECT_EQ(elements[layout.elementOffset(std::vector<int64_t>{1, 1})], 11);
  }
}

TEST(SharedNDArray, ArraysForRequirements) {
  SharedNDArray array(NDArrayDescriptor(ScalarType::float32, {2, 3}, {1, 8, 1}, {1, 1}, {0, 1}));
  EXPECT_EQ(list(array.strides()), (std::vector<int64_t>{8, 1}));
  EXPECT_EQ(array.storage().availableByteCount(), 64);
  EXPECT_EQ(array.storage().offset(), 0);
  EXPECT_EQ(errorText([] { SharedNDArray(NDArrayDescriptor(ScalarType::int8, {-1})); }),
            "Cannot make a Tensor.Layout from an unresolved TensorRequirements");
}

TEST(SharedNDArray, TakingSharedOwnershipOfAViewWrapsItsMemory) {
  std::vector<std::byte> block(32);
  NDArraySharedStorage storage = storageOver(block, 8);
  const std::vector<int64_t> shape{2, 3}, strides{3, 1}, interleave{1, 1};
  NDArrayRawView view(storage, shape, ScalarType::uint8, strides, interleave);
  EXPECT_EQ(view._view().storage().baseAddress, block.data());
  EXPECT_EQ(view._view().storage().offset, 8);

  SharedNDArray shared = view.unsafeTakeShared();
  EXPECT_NE(shared.storage().box(), storage.box());
  const std::shared_ptr<SharedMutableBytes> &bytes = shared.storage().box()->ownedBytes();
  EXPECT_EQ(bytes->start(), block.data());
  EXPECT_EQ(bytes->size(), 14);
  EXPECT_EQ(shared.storage().offset(), 8);
  EXPECT_EQ(list(shared.layout().ordering()), (std::vector<int64_t>{0, 1}));

  // The memory stays with its owner when the shared array goes.
  shared = SharedNDArray(NDArrayDescriptor(ScalarType::uint8, {1}));
  block[31] = std::byte{1};
  EXPECT_EQ(block[31], std::byte{1});
}

TEST(SharedNDArray, TakingSharedOwnershipOfASharedArraysViewReusesItsBox) {
  SharedNDArray array(NDArrayDescriptor(ScalarType::int16, {4, 4}));
  SharedNDArray alias = SharedNDArray::aliasing(array, 8, NDArrayDescriptor(ScalarType::int16, {2}));
  NDArrayRawView view = alias.rawView();
  EXPECT_EQ(view._view().multiStorageBox(), array.storage().box().get());
  SharedNDArray again = view.unsafeTakeShared();
  EXPECT_EQ(again.storage().box(), array.storage().box());
  EXPECT_EQ(again.storage().offset(), 8);
  EXPECT_EQ(again.layout(), alias.layout());
}

TEST(SharedNDArray, ViewsReachingBelowTheirStartCannotBeShared) {
  std::vector<std::byte> block(4);
  NDArrayUnownedView view(block.data(), 4, 2, ScalarType::int8, std::vector<int64_t>{3},
                          std::vector<int64_t>{-1});
  EXPECT_EQ(errorText([&] { view.takeShared(); }),
            "Cannot take shared ownership of negative strided ndarray");
}

TEST(UnsafeNDArrayReference, LayoutOfEitherBacking) {
  SharedNDArray shared(NDArrayDescriptor(ScalarType::int8, {2, 2}, {}, {1, 1}, {1, 0}));
  UnsafeNDArrayReference toShared{shared};
  EXPECT_EQ(toShared.layout(), shared.layout());
  EXPECT_EQ(toShared.unownedView().multiStorageBox(), shared.storage().box().get());

  std::vector<std::byte> block(24);
  UnsafeNDArrayReference toView{NDArrayUnownedView(block.data(), 24, 0, ScalarType::int8,
                                                   std::vector<int64_t>{8, 3}, {},
                                                   std::vector<int64_t>{4, 1})};
  NDArrayLayout layout = toView.layout();
  EXPECT_EQ(list(layout.strides()), (std::vector<int64_t>{12, 4}));
  EXPECT_EQ(list(layout.interleave()), (std::vector<int64_t>{4, 1}));
  EXPECT_EQ(list(layout.ordering()), (std::vector<int64_t>{0, 1}));
}

} // namespace
