#include "TarselRuntime/Program/PixelBuffer.h"

#include "TarselRuntime/Program/ImageDescriptor.h"
#include "TarselRuntime/Support/TarselError.h"

#include <new>
#include <string>

namespace TarselRuntime {

std::optional<int64_t> pixelBufferBytesPerPixel(uint32_t pixelFormatType) {
  switch (static_cast<PixelFormat>(pixelFormatType)) {
  case PixelFormat::k24RGB: return 3;
  case PixelFormat::k32ARGB:
  case PixelFormat::k32BGRA: return 4;
  default: return std::nullopt;
  }
}

/// Sizes that passed every check, computed before anything is allocated.
struct PixelBuffer::Checked {
  int64_t width;
  int64_t height;
  uint32_t pixelFormatType;
  int64_t bytesPerRow;
  int64_t storageByteCount;
};

std::shared_ptr<PixelBuffer> PixelBuffer::create(int64_t width, int64_t height,
                                                 uint32_t pixelFormatType) {
  std::optional<int64_t> bytesPerPixel = pixelBufferBytesPerPixel(pixelFormatType);
  if (!bytesPerPixel)
    throw TarselError::unsupported("Unsupported pixel format: " + std::to_string(pixelFormatType));
  if (width < 0 || height < 0)
    throw TarselError::invalidValue("Pixel buffer size " + std::to_string(width) + " x " +
                                    std::to_string(height) + " must not be negative.");
  // The block must hold every pixel: refuse sizes whose byte count does not
  // fit in 64 bits instead of allocating a smaller block.
  int64_t bytesPerRow = 0;
  int64_t pixelBytes = 0;
  if (__builtin_mul_overflow(width, *bytesPerPixel, &bytesPerRow) ||
      __builtin_mul_overflow(bytesPerRow, height, &pixelBytes))
    throw TarselError::invalidValue("Pixel buffer size " + std::to_string(width) + " x " +
                                    std::to_string(height) + " is too large.");
  Checked checked{width, height, pixelFormatType, bytesPerRow, pixelBytes > 0 ? pixelBytes : 1};
  try {
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(checked));
  } catch (const std::bad_alloc &) {
    throw TarselError::outOfMemory(checked.storageByteCount, "a pixel buffer");
  }
}

std::shared_ptr<PixelBuffer> PixelBuffer::create(const ImageDescriptor &descriptor) {
  return create(descriptor.width(), descriptor.height(), descriptor.pixelFormatType());
}

PixelBuffer::PixelBuffer(const Checked &checked)
    // Value-initialised: the pixels start out zero.
    : storage_(new std::byte[static_cast<std::size_t>(checked.storageByteCount)]()),
      storageByteCount_(checked.storageByteCount), width_(checked.width), height_(checked.height),
      pixelFormatType_(checked.pixelFormatType), bytesPerRow_(checked.bytesPerRow) {}

} // namespace TarselRuntime
