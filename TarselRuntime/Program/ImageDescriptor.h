#pragma once
// The type of an image value: its size, pixel format, where its pixels live
// and how its rows are aligned. The payload of the `image` operand type, the
// descriptor of image inference values, and the output type of the
// tensor-to-image kernel.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace TarselRuntime {

class TypeParameterList;

/// Where an image's pixels are stored. Only `heap` images have storage on
/// this system (pixel buffers in host memory).
enum class ImageBacking : uint8_t { heap, glyTexture, zqPixelBuffer };

/// The backing of a (case-insensitive) name: "heap" and "" give heap,
/// "glytexture"/"glyra" glyTexture, "zqpixelbuffer"/"zqvideo" zqPixelBuffer;
/// any other name gives heap.
ImageBacking imageBackingFromName(std::string_view name);

/// "heap", "glyTexture", "zqPixelBuffer".
std::string_view imageBackingName(ImageBacking backing);

class ImageDescriptor {
public:
  /// A heap image without row alignments.
  ImageDescriptor(int64_t height, int64_t width, uint32_t pixelFormatType);
  ImageDescriptor(int64_t height, int64_t width, uint32_t pixelFormatType, ImageBacking backing,
                  std::vector<int64_t> rowAlignmentsPerPlane);

  /// Reads the five parameters of a program "Image" type entry: height,
  /// width (integers, not negative), pixel format (an integer in the
  /// unsigned 32-bit range), backing name (a string, absent text counting
  /// as "") and row alignments (an array of 64-bit integers, possibly
  /// empty). Anything else throws ProgramFileError::malformed.
  static ImageDescriptor fromTypeParameters(const TypeParameterList &parameters);

  /// The image the tensor-to-image kernel makes from an array of shape
  /// (height, width, channels): 3 channels give pixel format 24, 4 give 32.
  /// Throws KernelError "ImageType" (invalidParameters) with
  /// "Rank must be 3 but was <rank>" or
  /// "Could not infer fourCC for <channels> channels".
  static ImageDescriptor fromImageShape(std::span<const int64_t> shape);

  int64_t height() const { return height_; }
  int64_t width() const { return width_; }
  uint32_t pixelFormatType() const { return pixelFormatType_; }
  ImageBacking backing() const { return backing_; }
  /// The byte alignment of a row, one entry per plane; empty when rows need
  /// no particular alignment.
  const std::vector<int64_t> &rowAlignmentsPerPlane() const { return rowAlignmentsPerPlane_; }

  friend bool operator==(const ImageDescriptor &, const ImageDescriptor &) = default;

private:
  int64_t height_;
  int64_t width_;
  uint32_t pixelFormatType_;
  ImageBacking backing_;
  std::vector<int64_t> rowAlignmentsPerPlane_;
};

} // namespace TarselRuntime
