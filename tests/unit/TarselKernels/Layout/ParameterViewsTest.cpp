// Contiguous element spans and typed input views.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselNumerics/Float8.h"
#include "TarselRuntime/Kernels/Layout/ContiguousSpans.h"
#include "TarselRuntime/Kernels/Layout/TypedInputView.h"

#include <gtest/gtest.h>

namespace {

using namespace KernelTests;
using TarselRuntime::SharedNDArray;
using TarselRuntime::Layout::contiguousHalfWordSpan;
using TarselRuntime::Layout::contiguousWordSpan;

TEST(ContiguousSpansTest, DenseViewsGiveTheirWholeUnits) {
  ArrayStore store;
  const SharedNDArray words = store.array<uint32_t>(ScalarType::uint32, {2, 3}, {1, 2, 3, 4, 5, 6}, {}, 8);
  const auto run = contiguousWordSpan(words.rawView()._view());
  ASSERT_TRUE(run);
  EXPECT_EQ(std::vector<uint32_t>(run->begin(), run->end()), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));

  const SharedNDArray empty = store.array<int32_t>(ScalarType::int32, {2, 0}, {});
  ASSERT_TRUE(contiguousWordSpan(empty.rawView()._view()));
  EXPECT_TRUE(contiguousWordSpan(empty.rawView()._view())->empty());

  const SharedNDArray scalar = store.array<int32_t>(ScalarType::int32, {}, {-7});
  ASSERT_TRUE(contiguousWordSpan(scalar.rawView()._view()));
  EXPECT_EQ(contiguousWordSpan(scalar.rawView()._view())->size(), 1u);

  const SharedNDArray bytes = store.array<uint8_t>(ScalarType::uint8, {7}, {1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(contiguousHalfWordSpan(bytes.rawView()._view())->size(), 3u);
  EXPECT_EQ(contiguousWordSpan(bytes.rawView()._view())->size(), 1u);
}

TEST(ContiguousSpansTest, OtherLayoutsAndMisalignedStartsGiveNoRun) {
  ArrayStore store;
  const SharedNDArray transposed = store.array<uint32_t>(ScalarType::uint32, {2, 3}, {1, 2, 3, 4, 5, 6}, {1, 2});
  EXPECT_FALSE(contiguousWordSpan(transposed.rawView()._view()));
  const SharedNDArray misaligned = store.array<uint32_t>(ScalarType::uint32, {2}, {1, 2}, {}, 2);
  EXPECT_FALSE(contiguousWordSpan(misaligned.rawView()._view()));
  EXPECT_TRUE(contiguousHalfWordSpan(misaligned.rawView()._view()));
}

TEST(TypedInputViewTest, KeepsTheInputsLayoutAndRefusesAnotherType) {
  ArrayStore store;
  const SharedNDArray float8 = store.array<uint8_t>(ScalarType::float8e4m3fn, {2, 2}, {1, 2, 3, 4, 5, 6}, {3, 1}, 1);
  std::vector<TarselRuntime::Register> bank{arrayRegister(float8)};
  const std::vector<uint32_t> indices{0};
  const TarselRuntime::Kernel::Inputs inputs(bank, indices);
  using E4M3 = TarselNumerics::Float8E4M3FN;
  const TarselRuntime::NDArrayView<E4M3> view = TarselRuntime::Layout::tensorView<E4M3>(inputs, 0, "tarsel.concat");
  EXPECT_EQ(std::vector<int64_t>(view.shape().begin(), view.shape().end()), (std::vector<int64_t>{2, 2}));
  EXPECT_EQ(std::vector<int64_t>(view.strides().begin(), view.strides().end()), (std::vector<int64_t>{3, 1}));
  EXPECT_EQ(reinterpret_cast<const std::byte *>(view._start()), float8.rawView()._view().startAddress());
  EXPECT_NE(kernelRefusal("tarsel.concat", [&] { TarselRuntime::Layout::tensorView<float>(inputs, 0, "tarsel.concat"); }),
            "no error");
}

} // namespace
