#include "TarselRuntime/Kernel/NamedMutableViews.h"
#include "tests/unit/TarselRuntime/CapturedLog.h"

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/UnsafeNDArrayReference.h"
#include "TarselRuntime/Program/PixelBuffer.h"
#include "TarselRuntime/Support/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace TarselRuntime;

namespace {

using Shape = std::vector<int64_t>;

/// The unowned view of an `ndArray` entry; fails the test for other kinds.
NDArrayUnownedView arrayEntry(const InferenceFunctionMutableViews &views, const std::string &name) {
  const auto it = views.operands.find(name);
  EXPECT_NE(it, views.operands.end()) << name;
  const auto *reference = it->second.getIf<Operand::Kind::ndArray>();
  EXPECT_NE(reference, nullptr) << name;
  // The entry holds a bare view: it keeps nothing of the caller's alive.
  EXPECT_TRUE(std::holds_alternative<NDArrayUnownedView>(reference->backing));
  return reference->unownedView();
}

void expectSameView(const NDArrayUnownedView &a, const NDArrayUnownedView &b) {
  EXPECT_EQ(a.startAddress(), b.startAddress());
  EXPECT_EQ(a.storage().offset, b.storage().offset);
  EXPECT_EQ(a.shape(), b.shape());
  EXPECT_EQ(a.strides(), b.strides());
  EXPECT_EQ(a.interleave(), b.interleave());
  EXPECT_EQ(a.scalarType(), b.scalarType());
}

TEST(InferenceFunctionMutableViews, TypedAndRawViewsOfOneArrayGiveTheSameEntry) {
  NDArray array(Shape{2, 3}, ScalarType::float32, Shape{4, 1});
  InferenceFunctionMutableViews views;
  views.insert(array.mutableView<float>(), "typed");
  views.insert(array.mutableRawView(), "raw");
  expectSameView(arrayEntry(views, "typed"), arrayEntry(views, "raw"));
  expectSameView(arrayEntry(views, "raw"), array.unownedView());
}

TEST(InferenceFunctionMutableViews, InsertingUnderAUsedNameKeepsOnlyTheLast) {
  NDArray first(Shape{2}, ScalarType::int32), second(Shape{5}, ScalarType::int32);
  InferenceFunctionMutableViews views;
  views.insert(first.mutableRawView(), "state");
  views.insert(second.mutableRawView(), "state");
  EXPECT_EQ(views.operands.size(), 1u);
  expectSameView(arrayEntry(views, "state"), second.unownedView());
}

TEST(InferenceFunctionMutableViews, ValuesThatHandOutAViewOfThemselves) {
  // An array is made unique first, so the entry writes reach it alone.
  NDArray array(Shape{3}, ScalarType::int16);
  NDArray sharer = array;
  InferenceFunctionMutableViews views;
  views.insert(array, "array");
  const NDArrayUnownedView entry = arrayEntry(views, "array");
  EXPECT_EQ(entry.startAddress(), array.unownedView().startAddress());
  EXPECT_NE(entry.startAddress(), sharer.unownedView().startAddress());

  // An image stays the caller's buffer.
  MutablePixelBuffer image{PixelBuffer::create(4, 2, 32)};
  views.insert(image, "image");
  const auto *buffer = views.operands.at("image").getIf<Operand::Kind::image>();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->get(), image.buffer.get());

  // A raw unowned view, as callers outside the array types hold them.
  std::vector<std::byte> block(16);
  NDArrayUnownedView unowned(block.data(), 16, 4, ScalarType::uint8, Shape{3, 4});
  views.insert(unowned, "bytes");
  expectSameView(arrayEntry(views, "bytes"), unowned);
  EXPECT_EQ(views.operands.size(), 3u);
}

using TarselRuntimeTests::CapturedLog;

InferenceValue arrayValue(float first) {
  NDArray array = NDArray::fromScalars<float>({first}, Shape{1});
  return InferenceValue(UniqueNDArray(std::move(array)));
}

float firstElement(const InferenceValue &value) {
  return value.sharedNDArray()->rawView().view<float>()._start()[0];
}

TEST(InferenceFunctionOutputs, RemoveHandsBackTheValueOnce) {
  CapturedLog log;
  InferenceFunctionOutputs outputs;
  outputs.outputs.emplace("y", arrayValue(4.0f));
  outputs.outputs.emplace("z", arrayValue(5.0f));
  std::vector<std::string> names = outputs.names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"y", "z"}));

  std::optional<InferenceValue> y = outputs.remove("y");
  ASSERT_TRUE(y.has_value());
  EXPECT_EQ(firstElement(*y), 4.0f);
  EXPECT_EQ(outputs.count(), 1u);
  EXPECT_FALSE(outputs.remove("y").has_value());
  EXPECT_FALSE(outputs.remove("absent").has_value());
  EXPECT_EQ(outputs.count(), 1u);
  EXPECT_TRUE(log.lines().empty());
}

TEST(InferenceFunctionOutputs, AnEntryWithoutAValueIsRemovedAndLogged) {
  CapturedLog log;
  InferenceFunctionOutputs outputs;
  outputs.outputs.emplace("y", std::nullopt);
  EXPECT_EQ(outputs.count(), 1u);
  EXPECT_EQ(outputs.names(), (std::vector<std::string>{"y"}));
  EXPECT_FALSE(outputs.remove("y").has_value());
  EXPECT_EQ(outputs.count(), 0u);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"QUIB [error]: Output was found but was nil?"}));
}

} // namespace
