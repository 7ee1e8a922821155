#include "TarselRuntime/Kernel/InferenceValue.h"

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/NDArrayPool.h"
#include "TarselRuntime/Program/PixelBuffer.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"
#include "tests/unit/TarselRuntime/StaleMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

using TarselRuntime::DimensionArray;
using TarselRuntime::ImageDescriptor;
using TarselRuntime::InferenceValue;
using TarselRuntime::NDArray;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::NDArrayPool;
using TarselRuntime::NDArrayRawView;
using TarselRuntime::NDArrayUnownedView;
using TarselRuntime::PixelBuffer;
using TarselRuntime::ScalarType;
using TarselRuntime::SharedNDArray;
using TarselRuntime::UniqueNDArray;
using TarselRuntimeTests::list;
using TarselRuntimeTests::refusal;
using TarselRuntimeTests::firstNonzeroByte;
using TarselRuntimeTests::leaveStaleHeapBlocks;
using TarselRuntimeTests::makeStale;

namespace {

using Dims = std::vector<int64_t>;

/// A float32 view over `block` with the given shape, strides and interleave.
NDArrayRawView floatView(std::vector<std::byte> &block, Dims shape, Dims strides = {},
                         Dims interleave = {}) {
  return NDArrayRawView(NDArrayUnownedView(block.data(), static_cast<int64_t>(block.size()), 0,
                                           ScalarType::float32, shape, strides, interleave));
}

NDArrayDescriptor floats(Dims shape) { return NDArrayDescriptor(ScalarType::float32, std::move(shape)); }

/// A descriptor with alignments and interleave; identity ordering.
NDArrayDescriptor floats(Dims shape, Dims alignments, Dims interleave) {
  const std::size_t rank = shape.size();
  return NDArrayDescriptor(ScalarType::float32, std::move(shape), std::move(alignments),
                           std::move(interleave), TarselRuntime::identityOrdering(rank));
}

TEST(InferenceValueValidation, AcceptedArraysReportWhetherTheirLayoutFits) {
  std::vector<std::byte> block(4 * 64);
  struct Case {
    const char *what;
    NDArrayRawView view;
    NDArrayDescriptor expected;
    bool fits;
  };
  const Case cases[] = {
      {"dense view, dynamic extent", floatView(block, {2, 3}), floats({2, -1}), true},
      {"transposed view", floatView(block, {2, 3}, {1, 2}), floats({2, -1}), false},
      {"extent 1 with an odd stride", floatView(block, {2, 1, 3}, {3, 7, 1}), floats({2, 1, 3}),
       true},
      {"empty view, any strides", floatView(block, {0, 3}, {5, 9}), floats({0, 3}), true},
      {"rank 0", floatView(block, {}), floats({}), true},
      // Rows padded to 4 elements: the preferred strides of alignment 4.
      {"aligned rows, padded view", floatView(block, {2, 3}, {4, 1}), floats({2, 3}, {1, 4, 1}, {1, 1}),
       true},
      {"aligned rows, dense view", floatView(block, {2, 3}), floats({2, 3}, {1, 4, 1}, {1, 1}), false},
      {"interleaved, unpadded", floatView(block, {2, 4}, {}, {1, 2}), floats({2, 4}, {}, {1, 2}), true},
      {"interleaved, strided", floatView(block, {2, 4}, {16, 2}, {1, 2}), floats({2, 4}, {}, {1, 2}),
       false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(InferenceValue::View(c.view).validate(c.expected, "x"), c.fits) << c.what;
}

TEST(InferenceValueValidation, RefusedArraysNameTheValueAndBothSides) {
  std::vector<std::byte> block(4 * 64);
  struct Case {
    NDArrayRawView view;
    NDArrayDescriptor expected;
    std::string message;
  };
  const Case cases[] = {
      // The scalar type is checked before the shape.
      {floatView(block, {2, 3}), NDArrayDescriptor(ScalarType::int32, {2, 4}),
       "x has an invalid scalar type: float32, expected: int32"},
      {floatView(block, {2, 4}), floats({2, 3}), "x has an invalid shape: [2, 4], expected: [2, 3]"},
      {floatView(block, {2, 4}), floats({-1, 3}), "x has an invalid shape: [2, 4], expected: [-1, 3]"},
      // A view of another rank is refused, lower or higher.
      {floatView(block, {3}), floats({2, 3}), "x has an invalid shape: [3], expected: [2, 3]"},
      {floatView(block, {3}), floats({-1, -1}), "x has an invalid shape: [3], expected: [-1, -1]"},
      {floatView(block, {2, 3, 1}), floats({2, 3}),
       "x has an invalid shape: [2, 3, 1], expected: [2, 3]"},
      {floatView(block, {2, 4}, {}, {1, 2}), floats({2, 4}),
       "x has an invalid interleave: [1, 2], expected: [1, 1]"},
      {floatView(block, {2, 4}), floats({2, 4}, {}, {1, 2}),
       "x has an invalid interleave: [1, 1], expected: [1, 2]"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(refusal([&] { InferenceValue::View(c.view).validate(c.expected, "x"); }), c.message);
}

TEST(InferenceValueValidation, ImagesAreCheckedBySizeThenPixelFormat) {
  const InferenceValue::View image(PixelBuffer::create(640, 480, 32));
  EXPECT_TRUE(image.validate(ImageDescriptor(480, 640, 32), "img"));
  EXPECT_EQ(refusal([&] { image.validate(ImageDescriptor(240, 320, 24), "img"); }),
            "img has an invalid shape: 640x480, expected: 320x240");
  EXPECT_EQ(refusal([&] { image.validate(ImageDescriptor(480, 640, 24), "img"); }),
            "img has an invalid pixel format: 32, expected: 24");
}

TEST(InferenceValueValidation, KindsMustAgree) {
  std::vector<std::byte> block(4 * 8);
  const InferenceValue::View image(PixelBuffer::create(2, 2, 32));
  EXPECT_EQ(refusal([&] { image.validate(floats({2, 2}), "v"); }),
            "v is mismatched kind of value: image, expected ndArray");
  EXPECT_EQ(refusal([&] {
              InferenceValue::View(floatView(block, {2})).validate(ImageDescriptor(2, 2, 32), "v");
            }),
            "v is mismatched kind of value: ndArray, expected image");
}

TEST(InferenceValue, KindOfAnImageValueAndOfItsView) {
  InferenceValue value(PixelBuffer::create(2, 2, 32));
  EXPECT_EQ(value.kind(), InferenceValue::Kind::image);
  EXPECT_EQ(value.view().kind(), InferenceValue::Kind::image);
  EXPECT_EQ(InferenceValue::kindName(value.kind()), "image");
}

TEST(InferenceValue, OnlyArraysAndImagesCanBeBorrowed) {
  const TarselRuntime::Operand scalar(TarselRuntime::Scalar(ScalarType::int32, std::nullopt));
  EXPECT_EQ(refusal([&] { InferenceValue::View::borrowing(scalar); }),
            "Cannot make _BorrowedValue from operand scalar");
  EXPECT_EQ(refusal([&] { InferenceValue::MutableView::borrowing(scalar); }),
            "Cannot make _InoutValue from operand scalar");

  SharedNDArray array = TarselRuntimeTests::floats({1, 2}, {2});
  const InferenceValue::View view =
      InferenceValue::View::borrowing(TarselRuntimeTests::arrayOperand(array));
  ASSERT_TRUE(view.ndArray());
  EXPECT_EQ(view.ndArray()->_view().startAddress(), array.unownedView().startAddress());
}

TEST(InferenceValue, TakingTheTensorOfAnImageGivesNothing) {
  InferenceValue value(PixelBuffer::create(2, 2, 32));
  EXPECT_FALSE(std::move(value).takeTensor());
  InferenceValue again(PixelBuffer::create(2, 2, 32));
  EXPECT_FALSE(std::move(again).uniqueNDArray());
}

TEST(InferenceValue, TakingTheTensorKeepsTheStorageOfASharedArray) {
  NDArray source = NDArray::fromScalars<float>({1, 2, 3, 4, 5, 6}, {2, 3});
  std::byte *const start = source.storage().baseAddress();
  InferenceValue value(UniqueNDArray(std::move(source)));

  std::optional<NDArray> tensor = std::move(value).takeTensor();
  ASSERT_TRUE(tensor);
  EXPECT_EQ(tensor->storage().baseAddress(), start);
  EXPECT_EQ(list(tensor->shape()), (Dims{2, 3}));
  // The value gave its reference up: the array holds its storage alone.
  EXPECT_TRUE(tensor->storage().isUniquelyReferenced());
  EXPECT_EQ(tensor->view<float>()._start()[5], 6.0f);
}

TEST(InferenceValue, TakingTheTensorOfACallersViewSharesTheCallersMemory) {
  std::vector<float> elements = {1, 2, 3, 4};
  std::span<std::byte> bytes = std::as_writable_bytes(std::span<float>(elements));
  NDArrayUnownedView view(bytes.data(), static_cast<int64_t>(bytes.size()), 0, ScalarType::float32,
                          Dims{2, 2});
  InferenceValue value = InferenceValue::fromOperand(
      TarselRuntime::Operand(TarselRuntime::UnsafeNDArrayReference{view}));

  std::optional<NDArray> tensor = std::move(value).takeTensor();
  ASSERT_TRUE(tensor);
  EXPECT_EQ(tensor->view<float>()._start(), elements.data());
}

TEST(InferenceValue, TakingTheTensorOfANegativelyStridedViewIsRefused) {
  std::vector<float> elements = {1, 2, 3};
  std::span<std::byte> bytes = std::as_writable_bytes(std::span<float>(elements));
  NDArrayUnownedView view(bytes.data(), static_cast<int64_t>(bytes.size()), 8, ScalarType::float32,
                          Dims{3}, Dims{-1});
  InferenceValue value = InferenceValue::fromOperand(
      TarselRuntime::Operand(TarselRuntime::UnsafeNDArrayReference{view}));
  EXPECT_EQ(TarselRuntimeTests::errorText([&] { std::move(value).takeTensor(); }),
            "Cannot take shared ownership of negative strided ndarray");
}

TEST(InferenceValue, AUniqueArrayOfAValueCopiesOnlyWhenTheStorageIsShared) {
  NDArray alone = NDArray::fromScalars<float>({1, 2}, {2});
  std::byte *const aloneStart = alone.storage().baseAddress();
  InferenceValue sole(UniqueNDArray(std::move(alone)));
  std::optional<UniqueNDArray> taken = std::move(sole).uniqueNDArray();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->storage().baseAddress(), aloneStart);

  SharedNDArray shared = TarselRuntimeTests::floats({1, 2}, {2});
  InferenceValue held(shared);
  std::optional<UniqueNDArray> copy = std::move(held).uniqueNDArray();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->storage().baseAddress(), shared.storage().baseAddress());
  EXPECT_EQ(copy->mutableRawView().view<float>()._start()[1], 2.0f);
}

TEST(InferenceValueAllocation, ArraysGetTheDefaultLayoutOrADenseOne) {
  const NDArrayDescriptor aligned = floats({2, 3}, {1, 4, 1}, {1, 1});

  std::optional<SharedNDArray> padded = InferenceValue::allocate(aligned, false).sharedNDArray();
  ASSERT_TRUE(padded);
  EXPECT_EQ(list(padded->strides()), (Dims{4, 1}));
  EXPECT_GE(padded->storage().availableByteCount(), aligned.minimumByteCount());

  std::optional<SharedNDArray> dense = InferenceValue::allocate(aligned, true).sharedNDArray();
  ASSERT_TRUE(dense);
  EXPECT_EQ(list(dense->strides()), (Dims{3, 1}));
  EXPECT_EQ(list(dense->shape()), (Dims{2, 3}));
}

TEST(InferenceValueAllocation, ArraysComeFromThePoolWhenOneIsGiven) {
  std::shared_ptr<NDArrayPool> pool = NDArrayPool::make();
  {
    InferenceValue value = InferenceValue::allocate(floats({4, 4}), false, pool);
    EXPECT_TRUE(value.sharedNDArray()->storage().box()->hasDeallocationHook());
  }
  // The released storage went back to the pool.
  EXPECT_EQ(pool->keptByteCounts(), (std::vector<int64_t>{64}));
}

TEST(InferenceValueAllocation, PaddingAndUnusedBitsOfFreshArraysAreZero) {
  // Rows of three floats aligned to four, and five 4-bit elements: padding
  // between rows and the last byte's upper half belong to no element.
  const NDArrayDescriptor descriptors[] = {
      floats({2, 3}, {1, 4, 1}, {1, 1}),
      NDArrayDescriptor(ScalarType::int4, {5}),
  };
  for (const NDArrayDescriptor &descriptor : descriptors) {
    const std::size_t bytes = static_cast<std::size_t>(descriptor.minimumByteCount());
    // Fresh storage, without a pool.
    leaveStaleHeapBlocks(bytes);
    std::optional<SharedNDArray> fresh = InferenceValue::allocate(descriptor, false).sharedNDArray();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(firstNonzeroByte(fresh->storage().bytesFromOffset().span()), std::nullopt)
        << descriptor.description();

    // A pool buffer that an earlier array filled completely.
    std::shared_ptr<NDArrayPool> pool = NDArrayPool::make();
    std::byte *earlier = nullptr;
    {
      std::optional<SharedNDArray> first =
          InferenceValue::allocate(descriptor, false, pool).sharedNDArray();
      earlier = first->storage().baseAddress();
      makeStale(first->storage().bytesFromOffset().span());
    }
    std::optional<SharedNDArray> reused =
        InferenceValue::allocate(descriptor, false, pool).sharedNDArray();
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->storage().baseAddress(), earlier);
    EXPECT_EQ(list(reused->strides()), list(fresh->strides()));
    EXPECT_EQ(firstNonzeroByte(reused->storage().bytesFromOffset().span()), std::nullopt)
        << descriptor.description();
  }
}

TEST(InferenceValueAllocation, ImagesGetAPixelBufferOfTheirSize) {
  InferenceValue value = InferenceValue::allocate(ImageDescriptor(3, 5, 32), false);
  std::shared_ptr<PixelBuffer> image = value.view().image();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 5);
  EXPECT_EQ(image->height(), 3);
  EXPECT_EQ(image->pixelFormatType(), 32u);
  EXPECT_EQ(TarselRuntimeTests::errorText(
                [] { InferenceValue::allocate(ImageDescriptor(3, 5, 7), false); }),
            "Unsupported pixel format: 7");
}

TEST(InferenceValueAllocation, DynamicDescriptorsAreRefused) {
  EXPECT_EQ(refusal([] { InferenceValue::allocate(floats({-1, 3}), true); }),
            "Cannot make a Tensor.Layout from an unresolved TensorRequirements");
}

TEST(InferenceValueAllocation, AllocatingLikeAViewTakesTheViewsShapeForDynamicExtents) {
  std::vector<std::byte> block(4 * 64);
  const NDArrayRawView transposed = floatView(block, {2, 3}, {1, 2});

  std::optional<SharedNDArray> resolved =
      InferenceValue::allocate(transposed, floats({-1, 3}, {1, 4, 1}, {1, 1})).sharedNDArray();
  ASSERT_TRUE(resolved);
  EXPECT_EQ(list(resolved->shape()), (Dims{2, 3}));
  // The descriptor's alignments still shape the new array.
  EXPECT_EQ(list(resolved->strides()), (Dims{4, 1}));

  std::optional<SharedNDArray> fixed =
      InferenceValue::allocate(transposed, floats({2, 3})).sharedNDArray();
  ASSERT_TRUE(fixed);
  EXPECT_EQ(list(fixed->strides()), (Dims{3, 1}));

  EXPECT_EQ(refusal([&] { InferenceValue::allocate(transposed, floats({-1})); }),
            "Cannot allocate an array of shape [-1] like a view of shape [2, 3]: the ranks differ");
}

} // namespace
