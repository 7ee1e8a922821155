// The image built-ins Image.alloc and Image.copy.

#include "tests/unit/TarselKernels/Arrays/ImageTestSupport.h"

#include "TarselRuntime/Program/ImageDescriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ImageTests;
using TarselRuntime::ImageDescriptor;
using TarselRuntime::OperandType;
using TarselRuntime::PixelBuffer;
using TarselRuntime::Register;

// --- Image.alloc ---------------------------------------------------------------

TEST(ImageKernelsTest, AllocMakesAZeroedBufferOfPackedRows) {
  const ImageProgram &i = imageProgram();
  const struct {
    const char *what;
    uint32_t symbol;
    int64_t width, height;
    uint32_t format;
    int64_t bytesPerRow;
    std::size_t storage;
  } rows[] = {
      // Row alignments of 64 do not change the packed rows.
      {"24RGB 5 x 2", i.alloc, 5, 2, k24RGB, 15, 30},
      // An empty image still has one byte of storage.
      {"0 x 0", i.allocEmpty, 0, 0, k32BGRA, 0, 1},
  };
  for (const auto &row : rows) {
    std::vector<Register> bank{std::nullopt};
    run(row.symbol, bank, 0);
    const std::shared_ptr<PixelBuffer> buffer = imageIn(bank[0]);
    ASSERT_TRUE(buffer) << row.what;
    EXPECT_EQ(buffer->width(), row.width) << row.what;
    EXPECT_EQ(buffer->height(), row.height) << row.what;
    EXPECT_EQ(buffer->pixelFormatType(), row.format) << row.what;
    EXPECT_EQ(buffer->bytesPerRow(), row.bytesPerRow) << row.what;
    EXPECT_EQ(storageOf(*buffer), std::vector<std::byte>(row.storage)) << row.what;
  }
}

TEST(ImageKernelsTest, AllocTakesATypeOperandOverTheDeclaredType) {
  const ImageProgram &i = imageProgram();
  // Even a declared type that is no image is not consulted.
  for (uint32_t symbol : {i.alloc, i.allocToArray}) {
    std::vector<Register> bank{typeRegister(OperandType::image(ImageDescriptor(4, 3, k32ARGB))), std::nullopt};
    run(symbol, bank, 1);
    const std::shared_ptr<PixelBuffer> buffer = imageIn(bank[1]);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->width(), 3);
    EXPECT_EQ(buffer->height(), 4);
    EXPECT_EQ(buffer->pixelFormatType(), k32ARGB);
    EXPECT_EQ(storageOf(*buffer), std::vector<std::byte>(48));
  }
  // An empty register counts as no operand.
  std::vector<Register> bank{std::nullopt, std::nullopt};
  run(i.alloc, bank, 1);
  ASSERT_TRUE(imageIn(bank[1]));
  EXPECT_EQ(imageIn(bank[1])->width(), 5);
}

TEST(ImageKernelsTest, AllocRefusals) {
  const ImageProgram &i = imageProgram();
  const OperandType arrayType = OperandType::ndArray(TarselRuntime::NDArrayDescriptor(ScalarType::uint8, {2}));
  expectRefusals(i.program, "Image.alloc",
                 {
                     {"array type operand", i.alloc, {typeRegister(arrayType)}, "Non image type operand was passed to Image.alloc"},
                     {"scalar operand", i.alloc, {scalarRegister(ScalarType::int32, 1)},
                      "Non image type operand was passed to Image.alloc"},
                     {"image operand", i.alloc, {imageRegister(patternImage(1, 1, k24RGB))},
                      "Non image type operand was passed to Image.alloc"},
                     {"declared array", i.allocToArray, {}, "Could not allocate Image when output is not Image type"},
                     {"planar format", i.allocPlanar, {}, "Unsupported pixel format: " + std::to_string(kPlanar)},
                     {"negative size", i.alloc, {typeRegister(OperandType::image(ImageDescriptor(2, -1, k24RGB)))},
                      "Pixel buffer size -1 x 2 must not be negative."},
                 });
}

TEST(ImageKernelsTest, AllocTypeInferencePassesAnImageTypeThrough) {
  const ImageProgram &i = imageProgram();
  std::vector<Register> bank{std::nullopt};
  run(i.allocType, bank, 0);
  ASSERT_NE(typeIn(bank[0]), nullptr);
  EXPECT_EQ(*typeIn(bank[0]), OperandType::image(ImageDescriptor(2, 5, k24RGB, TarselRuntime::ImageBacking::heap, {64})));
  expectRefusals(i.program, "Image.alloc",
                 {{"declared array", i.allocTypeToArray, {}, "ImageAlloc requires image output type but was ndArray<uint8, [2, 3]>"}});
}

// --- Image.copy -------------------------------------------------------------------

TEST(ImageKernelsTest, CopyMovesTheSourceBytesToTheStartOfTheDestination) {
  const ImageProgram &i = imageProgram();
  // 100 bytes (32ARGB 5 x 5) into 120 (24RGB 8 x 5): formats and sizes are
  // not compared, the last 20 bytes keep theirs.
  const std::shared_ptr<PixelBuffer> source = patternImage(5, 5, k32ARGB, 3);
  const std::shared_ptr<PixelBuffer> destination = patternImage(8, 5, k24RGB, 200);
  std::vector<std::byte> expected = storageOf(*destination);
  const std::vector<std::byte> moved = storageOf(*source);
  std::copy(moved.begin(), moved.end(), expected.begin());
  std::vector<Register> bank{imageRegister(source), imageRegister(destination)};
  run(i.copy, bank, 1);
  EXPECT_EQ(storageOf(*destination), expected);
  EXPECT_EQ(destination->pixelFormatType(), k24RGB);
  EXPECT_EQ(destination->width(), 8);
  // The same buffer on both sides is left as it is.
  const std::vector<std::byte> before = storageOf(*source);
  std::vector<Register> same{imageRegister(source), imageRegister(source)};
  run(i.copy, same, 1);
  EXPECT_EQ(storageOf(*source), before);
}

TEST(ImageKernelsTest, CopyRefusesASmallerDestinationAndLeavesItAsItWas) {
  const ImageProgram &i = imageProgram();
  // 100 bytes into 99 (24RGB 11 x 3).
  const std::shared_ptr<PixelBuffer> destination = patternImage(11, 3, k24RGB, 9);
  const std::vector<std::byte> before = storageOf(*destination);
  std::vector<Register> bank{imageRegister(patternImage(5, 5, k32ARGB)), imageRegister(destination)};
  EXPECT_EQ(kernelRefusal("Image.copy", [&] { run(i.copy, bank, 1); }), "Destination buffer too small for image copy");
  EXPECT_EQ(storageOf(*destination), before);
}

TEST(ImageKernelsTest, CopyRefusesOperandsThatAreNoImages) {
  const ImageProgram &i = imageProgram();
  std::vector<std::byte> block(8);
  const Register array = arrayRegister(arrayOver(block, ScalarType::uint8, {8}));
  const Register image = imageRegister(patternImage(2, 2, k24RGB));
  const struct {
    const char *what;
    std::vector<Register> bank;
    std::size_t inputs;
    std::string message;
  } rows[] = {
      {"array input", {array, image}, 1, "Expected image input"},
      {"empty input", {std::nullopt, image}, 1, "Expected image input"},
      {"array output", {image, array}, 1, "Expected image output"},
      {"two inputs", {image, image, image}, 2, "Expected 1 input, but got 2."},
      {"no output", {image}, 1, "Expected 1 output, but got 0."},
  };
  for (const auto &row : rows) {
    std::vector<Register> bank = row.bank;
    EXPECT_EQ(kernelRefusal("Image.copy", [&] { run(i.copy, bank, row.inputs); }), row.message) << row.what;
  }
}

TEST(ImageKernelsTest, CopyOfALargeImageIsTheSameWithAnyWorkerCount) {
  const ImageProgram &i = imageProgram();
  const std::shared_ptr<PixelBuffer> source = patternImage(1920, 1080, k32BGRA, 5);
  forEachWorkerCount([&](std::size_t workers) {
    const std::shared_ptr<PixelBuffer> destination = PixelBuffer::create(1920, 1080, k32BGRA);
    std::vector<Register> bank{imageRegister(source), imageRegister(destination)};
    run(i.copy, bank, 1);
    EXPECT_TRUE(storageOf(*destination) == storageOf(*source)) << workers << " workers";
  });
}

TEST(ImageKernelsTest, CopyTypeInferenceGivesTheInputImageType) {
  const ImageProgram &i = imageProgram();
  const OperandType type = OperandType::image(
      ImageDescriptor(7, 9, k32BGRA, TarselRuntime::ImageBacking::zqPixelBuffer, {16}));
  std::vector<Register> bank{typeRegister(type), std::nullopt};
  run(i.copyType, bank, 1);
  ASSERT_NE(typeIn(bank[1]), nullptr);
  EXPECT_EQ(*typeIn(bank[1]), type);
  expectRefusals(i.program, "Image.copy",
                 {
                     {"array type", i.copyType,
                      {typeRegister(OperandType::ndArray(TarselRuntime::NDArrayDescriptor(ScalarType::uint8, {2})))},
                      "Expected image input"},
                     {"two inputs", i.copyType, {typeRegister(type), typeRegister(type)}, "Expected 1 input, but got 2."},
                 });
}

} // namespace
