// Result-type inference of `tarsel.image_to_tensor` and of the two
// interpolations, and the interpolation mode their builders store.

#include "ParsedModuleTest.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

using ImageOpTest = ParsedModuleTest;

TEST_F(ImageOpTest, ImageToTensorInference) {
  auto image = [](const char *type) { return namedValue("x", type); };
  const InferenceCase cases[] = {
      {image("!tarsel.image<<k32BGRA> x 1080 x 1920>"),
       {"x"},
       "tensor<1080x1920x4xui8>"},
      {image("!tarsel.image<<k32ARGB> x 2 x 3>"), {"x"}, "tensor<2x3x4xui8>"},
      // Height first, then width, then the channels.
      {image("!tarsel.image<<k24RGB> x 2 x 4>"), {"x"}, "tensor<2x4x3xui8>"},
      // The luma plane and two chroma planes of half height and width.
      {image("!tarsel.image<<k420YpCbCr8Planar> x 4 x 6>"),
       {"x"},
       "tensor<36xui8>"},
      {image("!tarsel.image<<k420YpCbCr8Planar> x 3 x 5>"),
       {"x"},
       "tensor<19xui8>"},
      {image("!tarsel.image<<\"L008\"> x 3 x 5>"), {"x"}, "tensor<15xui8>"},
      {image("!tarsel.image<<k24RGB> x 7 : i32 x 2>"),
       {"x"},
       "tensor<7x2x3xui8>"},
      {image("!tarsel.image<<k24RGB> x #param.ref<\"h\"> : i64 x 2>"),
       {"x"},
       "error: height and width must be integer attributes"},
      {image("tensor<4xui8>"), {"x"}, "error: source must be an image type"},
      // A size beyond 64 bits, or a product beyond a tensor size, is refused.
      {image("!tarsel.image<<k24RGB> x 36893488147419103232 : i128 x 2>"),
       {"x"},
       "error: image size does not fit a tensor size"},
      {image("!tarsel.image<<\"L008\"> x 4294967296 x 4294967296>"),
       {"x"},
       "error: image size does not fit a tensor size"},
      {image("!tarsel.image<<k24RGB> x 2 x 4>"),
       {"x", "x"},
       "error: expected exactly 1 operand"},
  };
  checkInference<ImageToTensorOp>(cases);
}

TEST_F(ImageOpTest, InterpolateInference) {
  auto c = [](const std::string &input, const std::string &shape,
              const std::string &offset) {
    return namedValue("x", input) + namedValue("o", shape) +
           namedValue("s", "tensor<2xf32>") + namedValue("f", offset);
  };
  const std::vector<const char *> all = {"x", "o", "s", "f"};
  const InferenceCase cases[] = {
      {c("tensor<2x3xf32>", "dense<[4, 6]> : tensor<2xsi32>", "tensor<2xf32>"),
       all, "tensor<4x6xf32>"},
      {c("tensor<2x3xsi8>", "dense<[4, 6]> : tensor<2xsi16>", "tensor<2xf32>"),
       all, "tensor<4x6xsi8>"},
      {c("tensor<2x3xf32>", "tensor<2xsi32>", "tensor<2xf32>"), all,
       "tensor<?x?xf32>"},
      {c("tensor<2x3xf32>", "dense<[4, 6]> : tensor<2xsi32>", "tensor<3xf32>"),
       all,
       "error: offset length must equal input rank, got offset.shape[0]=3 but "
       "input.rank=2"},
      {c("tensor<2x3xf32>", "dense<[4, 6, 1]> : tensor<3xsi32>",
         "tensor<2xf32>"),
       all,
       "error: output_shape length must equal input rank, got "
       "output_shape.shape[0]=3 "
       "but input.rank=2"},
      // A dynamic length never equals the rank.
      {c("tensor<2x3xf32>", "dense<[4, 6]> : tensor<2xsi32>", "tensor<?xf32>"),
       all,
       "error: offset length must equal input rank, got offset.shape[0]=? but "
       "input.rank=2"},
      // A negative entry is no size.
      {c("tensor<2x3xf32>", "dense<[4, -1]> : tensor<2xsi32>", "tensor<2xf32>"),
       all, "error: output_shape holds a negative size -1"},
      {c("tensor<2x3xf32>", "tensor<2xsi32>", "tensor<2xf32>"),
       {"x", "o", "s"},
       "error: expected exactly 4 operands"},
  };
  checkInference<InterpolateOp>(cases);
}

TEST_F(ImageOpTest, InterpolateCoordinatesInference) {
  auto c = [](const std::string &input, const std::string &coords) {
    return namedValue("x", input) + namedValue("c", coords);
  };
  const InferenceCase cases[] = {
      {c("tensor<4x4x4xf32>", "tensor<5x3xf32>"), {"x", "c"}, "tensor<5xf32>"},
      {c("tensor<4x4x4xsi8>", "tensor<5x?xf32>"), {"x", "c"}, "tensor<5xsi8>"},
      {c("tensor<4x4x4xf32>", "tensor<?x3xf32>"), {"x", "c"}, "tensor<?xf32>"},
      {c("tensor<4x4x4xf32>", "tensor<5x2xf32>"),
       {"x", "c"},
       "error: coords second dimension must equal input rank, got "
       "coords.shape[1]=2 but "
       "input.rank=3"},
      {c("tensor<4x4x4xf32>", "tensor<5x3x1xf32>"),
       {"x", "c"},
       "error: coords must be 2-dimensional [N, K], got rank 3"},
      {c("tensor<*xf32>", "tensor<5x3xf32>"),
       {"x", "c"},
       "error: input must be a ranked tensor"},
      {c("tensor<4x4x4xf32>", "tensor<*xf32>"),
       {"x", "c"},
       "error: coords must be a ranked tensor"},
      {c("tensor<4x4x4xf32>", "tensor<5x3xf32>"),
       {"x"},
       "error: expected exactly 2 operands"},
  };
  checkInference<InterpolateCoordinatesOp>(cases);
}

TEST_F(ImageOpTest, InterpolationModeFromValueOrAttribute) {
  parse(namedValue("x", "tensor<2x3xf32>") +
        namedValue("o", "dense<[4, 6]> : tensor<2xsi32>") +
        namedValue("s", "tensor<2xf32>") + namedValue("c", "tensor<5x2xf32>"));
  for (InterpolationMode mode :
       {InterpolationMode::linear, InterpolationMode::nearest_neighbor}) {
    InterpolateOp fromValue = makeInterpolateOp(
        builder, loc, value("x"), value("o"), value("s"), value("s"), mode);
    InterpolateOp fromAttr = makeInterpolateOp(
        builder, loc, value("x"), value("o"), value("s"), value("s"),
        InterpolationModeAttr::get(&context, mode));
    EXPECT_EQ(fromValue->getAttrDictionary(), fromAttr->getAttrDictionary());
    EXPECT_EQ(fromValue.getInterpolationMode(), mode);
    EXPECT_EQ(text(fromValue.getType()), "tensor<4x6xf32>");
    EXPECT_TRUE(succeeded(verify(fromValue)));
    InterpolateCoordinatesOp coordinates = makeInterpolateCoordinatesOp(
        builder, loc, value("x"), value("c"), mode);
    EXPECT_EQ(coordinates.getInterpolationModeAttr(),
              InterpolationModeAttr::get(&context, mode));
    EXPECT_EQ(text(coordinates.getType()), "tensor<5xf32>");
  }
  EXPECT_EQ(static_cast<uint32_t>(InterpolationMode::linear), 0u);
  EXPECT_EQ(static_cast<uint32_t>(InterpolationMode::nearest_neighbor), 1u);
}

} // namespace
} // namespace TarselModelDialectTests
