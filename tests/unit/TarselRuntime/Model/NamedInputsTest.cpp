#include "TarselRuntime/Model/NamedInputs.h"

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/UnsafeNDArrayReference.h"
#include "TarselRuntime/Program/PixelBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

using namespace TarselRuntime;

namespace {

using Shape = std::vector<int64_t>;

/// The view record of an `ndArray` entry; fails the test for other kinds.
NDArrayUnownedView arrayEntry(const InferenceFunctionInputs &inputs, const std::string &name) {
  const auto it = inputs.operands.find(name);
  EXPECT_NE(it, inputs.operands.end()) << name;
  if (it == inputs.operands.end())
    return NDArrayUnownedView(nullptr, 0, 0, ScalarType::uint8, Shape{0});
  const auto *reference = it->second.getIf<Operand::Kind::ndArray>();
  EXPECT_NE(reference, nullptr) << name;
  if (!reference)
    return NDArrayUnownedView(nullptr, 0, 0, ScalarType::uint8, Shape{0});
  // Inputs borrow: the entry holds a bare view, never the caller's storage.
  EXPECT_TRUE(std::holds_alternative<NDArrayUnownedView>(reference->backing)) << name;
  return reference->unownedView();
}

void expectSameView(const NDArrayUnownedView &a, const NDArrayUnownedView &b) {
  EXPECT_EQ(a.startAddress(), b.startAddress());
  EXPECT_EQ(a.shape(), b.shape());
  EXPECT_EQ(a.strides(), b.strides());
  EXPECT_EQ(a.interleave(), b.interleave());
  EXPECT_EQ(a.scalarType(), b.scalarType());
}

TEST(InferenceFunctionInputs, EveryFormOfAnArrayIsStoredAsABorrowedView) {
  NDArray array(Shape{2, 3}, ScalarType::float32, Shape{4, 1});
  const std::shared_ptr<NDArraySharedStorageBox> box = array.storage().box();
  const long holders = box.use_count();

  InferenceFunctionInputs inputs;
  inputs.insert(array, "array");
  inputs.insert(array.rawView(), "raw");
  inputs.insert(array.view<float>(), "typed");
  inputs.insert(array.unownedView(), "unowned");
  inputs.insert(InferenceValue::View(array.rawView()), "view");

  for (const char *name : {"array", "raw", "typed", "unowned", "view"})
    expectSameView(arrayEntry(inputs, name), array.unownedView());
  // Nothing was copied and the storage gained no holder.
  EXPECT_EQ(box.use_count(), holders);
}

TEST(InferenceFunctionInputs, ImagesAreStoredWithTheirOwnReference) {
  std::shared_ptr<PixelBuffer> image = PixelBuffer::create(4, 2, 32);
  InferenceFunctionInputs inputs;
  inputs.insert(image, "image");
  const auto *buffer = inputs.operands.at("image").getIf<Operand::Kind::image>();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->get(), image.get());

  // The entry keeps the buffer alive after the caller lets go of it.
  PixelBuffer *const raw = image.get();
  image.reset();
  EXPECT_EQ(inputs.operands.at("image").getIf<Operand::Kind::image>()->get(), raw);
  EXPECT_EQ(raw->width(), 4);
}

TEST(InferenceFunctionInputs, InsertingUnderAUsedNameKeepsOnlyTheLastValue) {
  NDArray first(Shape{2}, ScalarType::int32), second(Shape{5}, ScalarType::int32);
  InferenceFunctionInputs inputs;
  inputs.insert(first, "x");
  inputs.insert(second, "x");
  ASSERT_EQ(inputs.operands.size(), 1u);
  expectSameView(arrayEntry(inputs, "x"), second.unownedView());

  // An image then an array under one name leaves the array.
  inputs.insert(PixelBuffer::create(1, 1, 32), "y");
  inputs.insert(first, "y");
  expectSameView(arrayEntry(inputs, "y"), first.unownedView());
}

} // namespace
