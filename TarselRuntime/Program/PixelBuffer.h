#pragma once
// Pixel buffers: the storage of images whose pixels live in host memory (the
// `heap` image backing). A buffer is one block of packed, interleaved pixels
// of a single plane: `height` rows of `bytesPerRow` bytes, without padding.
// The other image backings have no storage on this system.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace TarselRuntime {

class ImageDescriptor;

/// Pixel-format codes. The larger ones are four-character codes, most
/// significant byte first.
enum class PixelFormat : uint32_t {
  kUnknown = 0,
  k24RGB = 24,
  k32ARGB = 32,
  k32BGRA = 0x42475241,           // 'BGRA'
  k420YpCbCr8Planar = 0x79343230, // 'y420'
};

/// Bytes of one pixel of a format that pixel buffers can hold (24RGB,
/// 32ARGB, 32BGRA); none for every other code, planar formats included.
std::optional<int64_t> pixelBufferBytesPerPixel(uint32_t pixelFormatType);

/// Shared through std::shared_ptr; the storage is freed with the last
/// reference.
class PixelBuffer final {
public:
  /// A zero-filled buffer of max(width × height × bytes per pixel, 1) bytes.
  /// Refuses a format that has no pixel buffer with TarselError (unsupported)
  /// "Unsupported pixel format: <code>", negative sizes and sizes whose byte
  /// count overflows with TarselError (invalidValue); allocates nothing then.
  static std::shared_ptr<PixelBuffer> create(int64_t width, int64_t height,
                                             uint32_t pixelFormatType);
  /// The buffer for an image descriptor's width, height and pixel format;
  /// its backing and row alignments are not used.
  static std::shared_ptr<PixelBuffer> create(const ImageDescriptor &descriptor);

  PixelBuffer(const PixelBuffer &) = delete;
  PixelBuffer &operator=(const PixelBuffer &) = delete;

  int64_t width() const { return width_; }
  int64_t height() const { return height_; }
  uint32_t pixelFormatType() const { return pixelFormatType_; }
  /// width × bytes per pixel: rows are packed.
  int64_t bytesPerRow() const { return bytesPerRow_; }

  /// The whole owned block (at least one byte, even for an empty image).
  std::span<std::byte> storage() const {
    return {storage_.get(), static_cast<std::size_t>(storageByteCount_)};
  }
  std::byte *storageStart() const { return storage_.get(); }
  std::byte *storageEnd() const { return storage_.get() + storageByteCount_; }
  /// bytesPerRow × height: the bytes that hold pixels.
  int64_t pixelByteCount() const { return bytesPerRow_ * height_; }

private:
  struct Checked;
  explicit PixelBuffer(const Checked &checked);

  std::unique_ptr<std::byte[]> storage_;
  int64_t storageByteCount_;
  int64_t width_;
  int64_t height_;
  uint32_t pixelFormatType_;
  int64_t bytesPerRow_;
};

/// A writable image value: a shared pixel buffer.
struct MutablePixelBuffer {
  std::shared_ptr<PixelBuffer> buffer;
};

} // namespace TarselRuntime
