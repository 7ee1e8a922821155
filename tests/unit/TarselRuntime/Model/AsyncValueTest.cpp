#include "TarselRuntime/Model/AsyncValue.h"

#include "TarselRuntime/Model/AIModel.h"
#include "TarselRuntime/Program/ImageDescriptor.h"
#include "tests/unit/TarselRuntime/InferenceTestModel.h"

#include <gtest/gtest.h>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;

namespace {

const std::byte *startOf(const NDArray &array) { return array.rawView()._view().startAddress(); }

TEST(AsyncValue, AnArrayValueSharesItsStorageAndAnImageHasNoArray) {
  const NDArray array = floatArray({2}, {1, 2});
  const AsyncValue value(array);
  EXPECT_EQ(value.kind(), InferenceValue::Kind::ndArray);
  EXPECT_FALSE(value.event());
  ASSERT_TRUE(value.ndArray());
  EXPECT_EQ(startOf(*value.ndArray()), startOf(array));

  const AsyncMutableValue image(InferenceValue::Descriptor(ImageDescriptor(2, 2, 32)));
  EXPECT_FALSE(image.ndArray());
  EXPECT_EQ(AsyncValue(image).kind(), InferenceValue::Kind::image);
  EXPECT_FALSE(AsyncValue(image).ndArray());
}

TEST(AsyncValue, AMutableValueWorksOnAPrivateCopyOfAnArrayHeldElsewhere) {
  const NDArray array = floatArray({2}, {1, 2});
  const NDArray other = array; // a second holder of the storage
  const AsyncMutableValue value(array);
  EXPECT_NE(startOf(*value.ndArray()), startOf(other));
  EXPECT_EQ(floatsIn(inferenceView(*value.ndArray())), (std::vector<float>{1, 2}));

  AsyncMutableViews views;
  const AsyncMutableValue second(floatArray({1}, {5}));
  views.insert(value, "a");
  views.insert(second, "a");
  EXPECT_EQ(views.entries.at("a"), second.storage());
}

TEST(AsyncValue, EncodeWritesViewsInPlaceStampsEventsAndItsOutputsFeedTheNextEncode) {
  InferenceTestKernels kernels;
  const AIModel model = inferenceTestModel();
  const InferenceFunction e = model.loadFunction("e", kernels.resolver()).value();
  const std::shared_ptr<ComputeStream> stream = ComputeStream::create();
  const InferenceValue::Descriptor type(NDArrayDescriptor(ScalarType::float32, {2, 3}));

  // A failing encode (no input) leaves the views without an event.
  const AsyncMutableValue y(type);
  AsyncMutableViews views;
  views.insert(y, "y");
  EXPECT_THROW((void)e.encode({}, {}, views, stream), TarselError);
  EXPECT_FALSE(y.storage()->event);

  InferenceNameMap<std::shared_ptr<const AsyncValue>> inputs;
  inputs.emplace("x", std::make_shared<const AsyncValue>(floatArray({2, 3}, {1, 2, 3, 4, 5, 6})));
  const InferenceNameMap<std::shared_ptr<const AsyncValue>> outputs = e.encode(inputs, {}, views, stream);
  ASSERT_EQ(outputs.size(), 1u);
  const std::shared_ptr<const AsyncValue> &r = outputs.at("r");
  ASSERT_TRUE(r->event());
  EXPECT_EQ(r->event()->stream, stream);
  EXPECT_EQ(r->event()->syncPoint, 0u);
  ASSERT_TRUE(y.storage()->event);
  EXPECT_EQ(y.storage()->event->stream, stream);
  EXPECT_EQ(floatsIn(inferenceView(*y.ndArray())), (std::vector<float>{2, 4, 6, 8, 10, 12}));
  EXPECT_EQ(AsyncValue(y).event()->stream, stream);

  // The produced output goes back in as the next input.
  const InferenceNameMap<std::shared_ptr<const AsyncValue>> again = e.encode({{"x", r}}, {}, views, stream);
  EXPECT_EQ(floatsIn(inferenceView(*y.ndArray())), std::vector<float>(6, 2));
  EXPECT_EQ(floatsIn(inferenceView(*again.at("r")->ndArray())), std::vector<float>(6, 2));
}

} // namespace
