// Images into uint8 arrays and back: tarsel.image_to_tensor and
// tarsel.tensor_to_image.

#include "tests/unit/TarselKernels/Arrays/ImageTestSupport.h"

#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Program/ImageDescriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ImageTests;
using TarselRuntime::ImageDescriptor;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::OperandType;
using TarselRuntime::PixelBuffer;
using TarselRuntime::Register;

/// Byte [y, x, c] of a pixel buffer, computed from its rows (the reference).
std::byte pixelByte(const PixelBuffer &image, int64_t y, int64_t x, int64_t c, int64_t channels) {
  return image.storage()[std::size_t(y * image.bytesPerRow() + x * channels + c)];
}

/// One image and one array layout of a table of copies.
struct PixelRow {
  const char *what;
  int64_t width, height;
  uint32_t format;
  int64_t channels;
  std::vector<int64_t> strides; // empty: dense
};

/// Element offset of [y, x, c] in an array of the given strides.
std::size_t at(const std::vector<int64_t> &strides, int64_t y, int64_t x, int64_t c) {
  return std::size_t(y * strides[0] + x * strides[1] + c * strides[2]);
}

// --- tarsel.image_to_tensor -------------------------------------------------------

TEST(ImageTensorKernelsTest, ImageToTensorCopiesEveryChannelByteThroughTheOutputStrides) {
  const ImageProgram &i = imageProgram();
  const PixelRow rows[] = {
      {"24RGB 3 x 2", 3, 2, k24RGB, 3, {}},
      {"32BGRA 4 x 3", 4, 3, k32BGRA, 4, {}},
      {"32ARGB into a transposed view", 2, 3, k32ARGB, 4, {4, 12, 1}},
      {"24RGB into rows with gaps", 3, 2, k24RGB, 3, {20, 3, 1}},
  };
  for (const auto &row : rows) {
    const std::shared_ptr<PixelBuffer> image = patternImage(row.width, row.height, row.format, 11);
    const std::vector<int64_t> shape{row.height, row.width, row.channels};
    const std::vector<int64_t> strides =
        row.strides.empty() ? std::vector<int64_t>{row.width * row.channels, row.channels, 1} : row.strides;
    std::vector<std::byte> out(64, std::byte{0xEE});
    std::vector<Register> bank{imageRegister(image), arrayRegister(arrayOver(out, ScalarType::uint8, shape, strides))};
    run(i.toTensor, bank, 1);
    std::vector<std::byte> expected(64, std::byte{0xEE});
    for (int64_t y = 0; y < row.height; ++y)
      for (int64_t x = 0; x < row.width; ++x)
        for (int64_t c = 0; c < row.channels; ++c)
          expected[at(strides, y, x, c)] = pixelByte(*image, y, x, c, row.channels);
    EXPECT_EQ(out, expected) << row.what;
  }
}

TEST(ImageTensorKernelsTest, ImageToTensorWritesACallersReversedView) {
  const ImageProgram &i = imageProgram();
  const std::shared_ptr<PixelBuffer> image = patternImage(3, 2, k24RGB, 23);
  std::vector<std::byte> out(20, std::byte{0xEE});
  // Channels reversed: element [y, x, c] at byte 2 + 9y + 3x - c.
  const TarselRuntime::NDArrayUnownedView view(out.data(), 20, 2, ScalarType::uint8, std::vector<int64_t>{2, 3, 3},
                                               std::vector<int64_t>{9, 3, -1});
  std::vector<Register> bank{imageRegister(image), TarselRuntime::Operand(TarselRuntime::UnsafeNDArrayReference{view})};
  run(i.toTensor, bank, 1);
  std::vector<std::byte> expected(20, std::byte{0xEE});
  for (int64_t y = 0; y < 2; ++y)
    for (int64_t x = 0; x < 3; ++x)
      for (int64_t c = 0; c < 3; ++c)
        expected[std::size_t(2 + 9 * y + 3 * x - c)] = pixelByte(*image, y, x, c, 3);
  EXPECT_EQ(out, expected);
}

TEST(ImageTensorKernelsTest, TheElementAtRow1Column2Channel0IsStorageByte15) {
  const ImageProgram &i = imageProgram();
  const std::shared_ptr<PixelBuffer> image = patternImage(3, 2, k24RGB);
  ASSERT_EQ(image->bytesPerRow(), 9);
  std::vector<std::byte> out(18);
  std::vector<Register> bank{imageRegister(image), arrayRegister(arrayOver(out, ScalarType::uint8, {2, 3, 3}))};
  run(i.toTensor, bank, 1);
  EXPECT_EQ(out[1 * 9 + 2 * 3 + 0], image->storage()[15]);
  // BGRA keeps its byte order: channel 0 is the first byte of a pixel.
  const std::shared_ptr<PixelBuffer> bgra = patternImage(1, 1, k32BGRA, 40);
  std::vector<std::byte> pixel(4);
  std::vector<Register> one{imageRegister(bgra), arrayRegister(arrayOver(pixel, ScalarType::uint8, {1, 1, 4}))};
  run(i.toTensor, one, 1);
  EXPECT_EQ(pixel, storageOf(*bgra));
}

TEST(ImageTensorKernelsTest, ImageToTensorWritesOtherUnsignedByteTypes) {
  const ImageProgram &i = imageProgram();
  const std::shared_ptr<PixelBuffer> image = patternImage(2, 1, k24RGB, 0x5B);
  // bool takes the bytes as they are.
  std::vector<std::byte> bools(6);
  std::vector<Register> bank{imageRegister(image), arrayRegister(arrayOver(bools, ScalarType::bool_, {1, 2, 3}))};
  run(i.toTensor, bank, 1);
  EXPECT_EQ(bools, storageOf(*image));
  // uint4 keeps the low four bits of each byte, packed two to a byte.
  std::vector<std::byte> nibbles(3, std::byte{0xFF});
  bank = {imageRegister(image), arrayRegister(arrayOver(nibbles, ScalarType::uint4, {1, 2, 3}))};
  run(i.toTensor, bank, 1);
  for (int64_t k = 0; k < 6; ++k)
    EXPECT_EQ(TarselRuntime::loadPackedElement(k, 4, nibbles, false), uint8_t(image->storage()[std::size_t(k)]) & 0xF)
        << k;
}

TEST(ImageTensorKernelsTest, AnEmptyImageGivesAnEmptyArray) {
  const ImageProgram &i = imageProgram();
  std::vector<std::byte> out(4, std::byte{0x77});
  std::vector<Register> bank{imageRegister(PixelBuffer::create(0, 0, k32BGRA)),
                             arrayRegister(arrayOver(out, ScalarType::uint8, {0, 0, 4}))};
  run(i.toTensor, bank, 1);
  EXPECT_EQ(out, std::vector<std::byte>(4, std::byte{0x77}));
}

TEST(ImageTensorKernelsTest, ImageToTensorRefusalsLeaveTheOutputAsItWas) {
  const ImageProgram &i = imageProgram();
  const Register image = imageRegister(patternImage(3, 2, k24RGB));
  const struct {
    const char *what;
    ScalarType type;
    std::vector<int64_t> shape;
    std::vector<int64_t> interleave;
    std::string message;
  } rows[] = {
      {"channels", ScalarType::uint8, {2, 3, 4}, {}, "NDArray shape [2, 3, 4] does not match image dimensions [2, 3, 3]"},
      {"height", ScalarType::uint8, {3, 3, 3}, {}, "NDArray shape [3, 3, 3] does not match image dimensions [2, 3, 3]"},
      {"rank", ScalarType::uint8, {6, 3}, {}, "NDArray must have rank 3 for image copy (height, width, channels)"},
      {"float32", ScalarType::float32, {2, 3, 3}, {}, "Type UInt8 does not match scalar type Float"},
      {"int8", ScalarType::int8, {2, 3, 3}, {}, "Type UInt8 does not match scalar type Int8"},
      {"interleaved", ScalarType::uint8, {2, 4, 3}, {1, 2, 1},
       "Raw view must have trivial interleave to be converted to typed view"},
  };
  for (const auto &row : rows) {
    std::vector<std::byte> out(128, std::byte{0x33});
    std::vector<Register> bank{image, arrayRegister(arrayOver(out, row.type, row.shape, {}, 0, row.interleave))};
    EXPECT_EQ(kernelRefusal("tarsel.image_to_tensor", [&] { run(i.toTensor, bank, 1); }), row.message) << row.what;
    EXPECT_EQ(out, std::vector<std::byte>(128, std::byte{0x33})) << row.what;
  }
  std::vector<std::byte> out(18);
  const Register array = arrayRegister(arrayOver(out, ScalarType::uint8, {2, 3, 3}));
  std::vector<Register> arrayInput{array, array};
  EXPECT_EQ(kernelRefusal("tarsel.image_to_tensor", [&] { run(i.toTensor, arrayInput, 1); }), "Expected image input");
  std::vector<Register> imageOutput{image, image};
  EXPECT_EQ(kernelRefusal("tarsel.image_to_tensor", [&] { run(i.toTensor, imageOutput, 1); }),
            "Operand 0 holds an image, not an NDArray");
  std::vector<Register> twoOutputs{image, array, array};
  EXPECT_EQ(kernelRefusal("tarsel.image_to_tensor", [&] { run(i.toTensor, twoOutputs, 1); }),
            "Expected 1 output, but got 2.");
}

TEST(ImageTensorKernelsTest, ImageToTensorTypeInference) {
  const ImageProgram &i = imageProgram();
  const struct {
    uint32_t format;
    int64_t channels;
  } rows[] = {{k24RGB, 3}, {k32ARGB, 4}, {k32BGRA, 4}};
  for (const auto &row : rows) {
    std::vector<Register> bank{typeRegister(OperandType::image(ImageDescriptor(5, 7, row.format))), std::nullopt};
    run(i.toTensorType, bank, 1);
    ASSERT_NE(typeIn(bank[1]), nullptr);
    EXPECT_EQ(*typeIn(bank[1]),
              OperandType::ndArray(NDArrayDescriptor(ScalarType::uint8, {5, 7, row.channels}, {}, {1, 1, 1}, {0, 1, 2})));
  }
  std::vector<std::byte> block(4);
  expectRefusals(i.program, "tarsel.image_to_tensor",
                 {
                     {"planar", i.toTensorType, {typeRegister(OperandType::image(ImageDescriptor(2, 2, kPlanar)))},
                      "Unknown imageType fourCC"},
                     {"array", i.toTensorType, {arrayRegister(arrayOver(block, ScalarType::uint8, {4}))}, "Expected image input"},
                     {"no input", i.toTensorType, {}, "Expected 1 input, but got 0."},
                 });
}

// --- tarsel.tensor_to_image -------------------------------------------------------

TEST(ImageTensorKernelsTest, TensorToImageFillsThePixelsFromTheArrayStrides) {
  const ImageProgram &i = imageProgram();
  const PixelRow rows[] = {
      {"dense 24RGB", 3, 2, k24RGB, 3, {9, 3, 1}},
      {"transposed 32ARGB", 2, 3, k32ARGB, 4, {4, 12, 1}},
      {"channels reversed", 3, 2, k24RGB, 3, {9, 3, -1}},
      {"broadcast rows", 3, 2, k24RGB, 3, {0, 3, 1}},
  };
  for (const auto &row : rows) {
    std::vector<std::byte> in(64);
    for (std::size_t k = 0; k < in.size(); ++k)
      in[k] = std::byte(k * 13 + 5);
    // Offset 2 leaves room for a reversed channel dimension.
    const std::vector<int64_t> shape{row.height, row.width, row.channels};
    const int64_t offset = row.strides[2] < 0 ? 2 : 0;
    const TarselRuntime::NDArrayUnownedView view(in.data(), 64, offset, ScalarType::uint8, shape, row.strides);
    const std::shared_ptr<PixelBuffer> image = PixelBuffer::create(row.width, row.height, row.format);
    std::vector<Register> bank{TarselRuntime::Operand(TarselRuntime::UnsafeNDArrayReference{view}), imageRegister(image)};
    run(i.toImage, bank, 1);
    for (int64_t y = 0; y < row.height; ++y)
      for (int64_t x = 0; x < row.width; ++x)
        for (int64_t c = 0; c < row.channels; ++c)
          EXPECT_EQ(pixelByte(*image, y, x, c, row.channels),
                    in[std::size_t(offset + y * row.strides[0] + x * row.strides[1] + c * row.strides[2])])
              << row.what << " [" << y << ", " << x << ", " << c << "]";
  }
}

TEST(ImageTensorKernelsTest, TensorToImageRefusalsLeaveTheImageAsItWas) {
  const ImageProgram &i = imageProgram();
  const std::shared_ptr<PixelBuffer> image = patternImage(3, 2, k24RGB, 4);
  const std::vector<std::byte> before = storageOf(*image);
  const struct {
    const char *what;
    ScalarType type;
    std::vector<int64_t> shape;
    std::string message;
  } rows[] = {
      {"float32", ScalarType::float32, {2, 3, 3}, "Unsupported scalar type: float32"},
      {"bool", ScalarType::bool_, {2, 3, 3}, "Unsupported scalar type: bool"},
      {"shape", ScalarType::uint8, {2, 3, 4}, "NDArray shape [2, 3, 4] does not match image dimensions [2, 3, 3]"},
      {"rank", ScalarType::uint8, {18}, "NDArray must have rank 3 for image copy (height, width, channels)"},
  };
  for (const auto &row : rows) {
    std::vector<std::byte> in(128);
    std::vector<Register> bank{arrayRegister(arrayOver(in, row.type, row.shape)), imageRegister(image)};
    EXPECT_EQ(kernelRefusal("tarsel.tensor_to_image", [&] { run(i.toImage, bank, 1); }), row.message) << row.what;
    EXPECT_EQ(storageOf(*image), before) << row.what;
  }
  std::vector<std::byte> in(128);
  const Register floats = arrayRegister(arrayOver(in, ScalarType::float32, {2, 3, 3}));
  // The counts are checked before the scalar type.
  std::vector<Register> twoInputs{floats, floats, imageRegister(image)};
  EXPECT_EQ(kernelRefusal("tarsel.tensor_to_image", [&] { run(i.toImage, twoInputs, 2); }),
            "Expected 1 input, but got 2.");
  const Register bytes = arrayRegister(arrayOver(in, ScalarType::uint8, {2, 3, 3}));
  std::vector<Register> arrayOutput{bytes, bytes};
  EXPECT_EQ(kernelRefusal("tarsel.tensor_to_image", [&] { run(i.toImage, arrayOutput, 1); }), "Expected image output");
}

TEST(ImageTensorKernelsTest, TensorToImageTypeInferenceInfersTheFormatFromTheChannels) {
  const ImageProgram &i = imageProgram();
  std::vector<std::byte> block(64);
  const struct {
    Register input;
    OperandType image;
  } rows[] = {
      {typeRegister(OperandType::ndArray(NDArrayDescriptor(ScalarType::uint8, {5, 7, 3}))),
       OperandType::image(ImageDescriptor(5, 7, k24RGB))},
      // Four channels are 32ARGB, never 32BGRA; the scalar type is not looked at.
      {arrayRegister(arrayOver(block, ScalarType::float32, {2, 2, 4})), OperandType::image(ImageDescriptor(2, 2, k32ARGB))},
  };
  for (const auto &row : rows) {
    std::vector<Register> bank{row.input, std::nullopt};
    run(i.toImageType, bank, 1);
    ASSERT_NE(typeIn(bank[1]), nullptr);
    EXPECT_EQ(*typeIn(bank[1]), row.image);
  }
  expectRefusals(i.program, "ImageType",
                 {
                     {"2 channels", i.toImageType, {typeRegister(OperandType::ndArray(NDArrayDescriptor(ScalarType::uint8, {4, 4, 2})))},
                      "Could not infer fourCC for 2 channels"},
                     {"rank 2", i.toImageType, {arrayRegister(arrayOver(block, ScalarType::uint8, {4, 4}))},
                      "Rank must be 3 but was 2"},
                 });
  expectRefusals(i.program, "tarsel.tensor_to_image",
                 {
                     {"scalar", i.toImageType, {scalarRegister(ScalarType::uint8, 1)}, "Expected tensor input"},
                     {"image type", i.toImageType, {typeRegister(OperandType::image(ImageDescriptor(2, 2, k24RGB)))},
                      "Expected tensor input"},
                 });
}

TEST(ImageTensorKernelsTest, ABGRAImageRoundTripsAsARelabelledARGBImage) {
  const ImageProgram &i = imageProgram();
  const std::shared_ptr<PixelBuffer> bgra = patternImage(4, 3, k32BGRA, 17);
  std::vector<std::byte> pixels(48);
  std::vector<Register> toArray{imageRegister(bgra), arrayRegister(arrayOver(pixels, ScalarType::uint8, {3, 4, 4}))};
  run(i.toTensor, toArray, 1);
  std::vector<Register> typeBank{toArray[1], std::nullopt};
  run(i.toImageType, typeBank, 1);
  ASSERT_NE(typeIn(typeBank[1]), nullptr);
  ASSERT_NE(typeIn(typeBank[1])->imageDescriptor(), nullptr);
  EXPECT_EQ(typeIn(typeBank[1])->imageDescriptor()->pixelFormatType(), k32ARGB);
  const std::shared_ptr<PixelBuffer> argb = PixelBuffer::create(*typeIn(typeBank[1])->imageDescriptor());
  std::vector<Register> back{toArray[1], imageRegister(argb)};
  run(i.toImage, back, 1);
  EXPECT_EQ(storageOf(*argb), storageOf(*bgra));
}

} // namespace
