#include "TarselRuntime/Program/ImageDescriptor.h"
#include "TarselRuntime/Program/PixelBuffer.h"
#include "TarselRuntime/Support/TarselError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

using TarselRuntime::ImageBacking;
using TarselRuntime::ImageDescriptor;
using TarselRuntime::PixelBuffer;
using TarselRuntime::PixelFormat;
using TarselRuntime::TarselError;

namespace {

constexpr uint32_t bgra = static_cast<uint32_t>(PixelFormat::k32BGRA);

struct SizeCase {
  int64_t width;
  int64_t height;
  uint32_t format;
  int64_t bytesPerRow;
  int64_t storageBytes;
};

TEST(PixelBufferTest, RowPitchAndZeroFilledStorage) {
  const SizeCase cases[] = {
      {4, 2, 24, 12, 24},
      {3, 1, bgra, 12, 12},
      {5, 3, 32, 20, 60},
      // Empty images still own one byte.
      {0, 7, 32, 0, 1},
      {5, 0, 24, 15, 1},
  };
  for (const SizeCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " format " +
                 std::to_string(c.format));
    auto buffer = PixelBuffer::create(c.width, c.height, c.format);
    EXPECT_EQ(buffer->width(), c.width);
    EXPECT_EQ(buffer->height(), c.height);
    EXPECT_EQ(buffer->pixelFormatType(), c.format);
    EXPECT_EQ(buffer->bytesPerRow(), c.bytesPerRow);
    ASSERT_EQ(static_cast<int64_t>(buffer->storage().size()), c.storageBytes);
    EXPECT_EQ(buffer->storageEnd() - buffer->storageStart(), c.storageBytes);
    EXPECT_TRUE(std::all_of(buffer->storage().begin(), buffer->storage().end(),
                            [](std::byte b) { return b == std::byte{0}; }));
  }
}

TEST(PixelBufferTest, FormatsWithoutPixelBuffersAreRefused) {
  const std::pair<uint32_t, std::string> cases[] = {
      {static_cast<uint32_t>(PixelFormat::k420YpCbCr8Planar),
       "Unsupported pixel format: 2033463856"},
      {static_cast<uint32_t>(PixelFormat::kUnknown), "Unsupported pixel format: 0"},
      {16, "Unsupported pixel format: 16"},
      {0xFFFFFFFFu, "Unsupported pixel format: 4294967295"},
  };
  for (const auto &[format, message] : cases) {
    try {
      PixelBuffer::create(2, 2, format);
      ADD_FAILURE() << "format " << format << " was accepted";
    } catch (const TarselError &error) {
      EXPECT_EQ(error.kind(), TarselError::Kind::unsupported);
      EXPECT_EQ(error.message(), message);
    }
  }
}

TEST(PixelBufferTest, NegativeAndOverflowingSizesAreRefused) {
  constexpr int64_t max = std::numeric_limits<int64_t>::max();
  const std::pair<int64_t, int64_t> cases[] = {
      {-1, 2}, {2, -1}, {max / 3 + 1, 1}, {max / 8, 4}, {max, max},
  };
  for (const auto &[width, height] : cases) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    try {
      PixelBuffer::create(width, height, 24);
      ADD_FAILURE() << "size was accepted";
    } catch (const TarselError &error) {
      EXPECT_EQ(error.kind(), TarselError::Kind::invalidValue);
      EXPECT_NE(error.message().find(std::to_string(width)), std::string::npos) << error.message();
    }
  }
}

TEST(PixelBufferTest, FromDescriptorUsesOnlySizeAndFormat) {
  ImageDescriptor descriptor(3, 5, bgra, ImageBacking::glyTexture, {64});
  auto buffer = PixelBuffer::create(descriptor);
  EXPECT_EQ(buffer->width(), 5);
  EXPECT_EQ(buffer->height(), 3);
  EXPECT_EQ(buffer->pixelFormatType(), bgra);
  EXPECT_EQ(buffer->bytesPerRow(), 20);
  EXPECT_EQ(buffer->pixelByteCount(), 60);
  EXPECT_EQ(buffer->storage().size(), 60u);
}

TEST(PixelBufferTest, BytesPerPixelOfEachFormat) {
  EXPECT_EQ(TarselRuntime::pixelBufferBytesPerPixel(24), 3);
  EXPECT_EQ(TarselRuntime::pixelBufferBytesPerPixel(32), 4);
  EXPECT_EQ(TarselRuntime::pixelBufferBytesPerPixel(0x42475241), 4);
  EXPECT_EQ(TarselRuntime::pixelBufferBytesPerPixel(0x79343230), std::nullopt);
  EXPECT_EQ(TarselRuntime::pixelBufferBytesPerPixel(0), std::nullopt);
}

} // namespace
