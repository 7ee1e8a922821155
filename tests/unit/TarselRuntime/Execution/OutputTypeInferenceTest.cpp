#include "TarselRuntime/Execution/OutputTypeInference.h"

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/UnsafeNDArrayReference.h"
#include "TarselRuntime/Program/PixelBuffer.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TarselRuntime::ImageDescriptor;
using TarselRuntime::InferenceValue;
using TarselRuntime::mergeInferredDescriptor;
using TarselRuntime::NDArray;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::Operand;
using TarselRuntime::OperandType;
using TarselRuntime::PixelBuffer;
using TarselRuntime::ScalarType;
using TarselRuntime::typeDescribingValue;
using TarselRuntimeTests::refusal;

namespace {

using Dims = std::vector<int64_t>;

TEST(OutputTypeInference, AnInferredArrayKeepsTheDeclaredLayoutRules) {
  const NDArrayDescriptor declared(ScalarType::float32, {-1, 4}, {1, 8, 1}, {1, 2}, {1, 0});
  const InferenceValue::Descriptor merged = mergeInferredDescriptor(
      NDArrayDescriptor(ScalarType::float16, {2, 4}), InferenceValue::Descriptor(declared));
  ASSERT_NE(merged.ndArray(), nullptr);
  EXPECT_EQ(merged, InferenceValue::Descriptor(NDArrayDescriptor(ScalarType::float16, {2, 4},
                                                                 {1, 8, 1}, {1, 2}, {1, 0})));
}

TEST(OutputTypeInference, AnInferredImageReplacesTheDeclaredOne) {
  const ImageDescriptor inferred(480, 640, 32);
  EXPECT_EQ(mergeInferredDescriptor(inferred, ImageDescriptor(-1, -1, 24)),
            InferenceValue::Descriptor(inferred));
}

TEST(OutputTypeInference, KindAndRankMustBePreserved) {
  const InferenceValue::Descriptor array = NDArrayDescriptor(ScalarType::float32, {2, 4});
  const InferenceValue::Descriptor image = ImageDescriptor(2, 2, 32);
  struct Case {
    InferenceValue::Descriptor inferred;
    InferenceValue::Descriptor declared;
    std::string message;
  };
  const Case cases[] = {
      {array, image,
       "Type inference gave operand kind mismatched with expected output kind: inferred ndArray, "
       "static image"},
      {image, array,
       "Type inference gave operand kind mismatched with expected output kind: inferred image, "
       "static ndArray"},
      {array, NDArrayDescriptor(ScalarType::float32, {-1}),
       "Type inference must preserve rank: inferred 2, static 1"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(refusal([&] { mergeInferredDescriptor(c.inferred, c.declared); }), c.message);
}

TEST(OutputTypeInference, CallerValuesAreDescribedByTheirLayoutOrImageSize) {
  NDArray padded(Dims{2, 3}, ScalarType::int16, Dims{4, 1});
  const OperandType arrayType = typeDescribingValue(
      Operand(TarselRuntime::UnsafeNDArrayReference{padded.unownedView()}));
  ASSERT_NE(arrayType.ndArrayDescriptor(), nullptr);
  const NDArrayDescriptor &described = *arrayType.ndArrayDescriptor();
  EXPECT_EQ(described.scalarType(), ScalarType::int16);
  EXPECT_EQ(described.shape(), (Dims{2, 3}));
  // The strides come back as the descriptor's preferred strides.
  EXPECT_EQ(TarselRuntimeTests::list(described.preferredStrides()), (Dims{4, 1}));

  const OperandType imageType = typeDescribingValue(Operand(PixelBuffer::create(5, 3, 24)));
  EXPECT_EQ(imageType, OperandType::image(ImageDescriptor(3, 5, 24)));

  EXPECT_EQ(refusal([] { typeDescribingValue(Operand(TarselRuntime::Scalar(ScalarType::int32, std::nullopt))); }),
            "Cannot convert operand of type scalar to ValueDescriptor");
}

} // namespace
