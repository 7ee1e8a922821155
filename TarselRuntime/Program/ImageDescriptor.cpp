#include "TarselRuntime/Program/ImageDescriptor.h"

#include "TarselRuntime/Program/TypeParameterList.h"
#include "TarselRuntime/Support/KernelError.h"

#include <limits>
#include <string>

namespace TarselRuntime {

ImageBacking imageBackingFromName(std::string_view name) {
  // The known names are ASCII, so ASCII lowercasing matches them exactly as
  // full case folding would.
  std::string lower(name);
  for (char &c : lower)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  if (lower == "glytexture" || lower == "glyra")
    return ImageBacking::glyTexture;
  if (lower == "zqpixelbuffer" || lower == "zqvideo")
    return ImageBacking::zqPixelBuffer;
  return ImageBacking::heap;
}

std::string_view imageBackingName(ImageBacking backing) {
  switch (backing) {
  case ImageBacking::heap: return "heap";
  case ImageBacking::glyTexture: return "glyTexture";
  case ImageBacking::zqPixelBuffer: return "zqPixelBuffer";
  }
  return "heap";
}

ImageDescriptor::ImageDescriptor(int64_t height, int64_t width, uint32_t pixelFormatType)
    : ImageDescriptor(height, width, pixelFormatType, ImageBacking::heap, {}) {}

ImageDescriptor::ImageDescriptor(int64_t height, int64_t width, uint32_t pixelFormatType,
                                 ImageBacking backing, std::vector<int64_t> rowAlignmentsPerPlane)
    : height_(height), width_(width), pixelFormatType_(pixelFormatType), backing_(backing),
      rowAlignmentsPerPlane_(std::move(rowAlignmentsPerPlane)) {}

ImageDescriptor ImageDescriptor::fromTypeParameters(const TypeParameterList &parameters) {
  if (parameters.size() < 5)
    parameters.fail("it has " + std::to_string(parameters.size()) +
                    " parameters; height, width, pixel format, backing and row alignments "
                    "are required.");
  const int64_t height = parameters.integer(0);
  const int64_t width = parameters.integer(1);
  // The writer stores sizes as unsigned 32-bit values; a negative size is
  // no image.
  if (height < 0)
    parameters.failParameter(0, "(height) is negative: " + std::to_string(height) + ".");
  if (width < 0)
    parameters.failParameter(1, "(width) is negative: " + std::to_string(width) + ".");
  const int64_t pixelFormat = parameters.integer(2);
  if (pixelFormat < 0 || pixelFormat > std::numeric_limits<uint32_t>::max())
    parameters.failParameter(2, "(pixel format) " + std::to_string(pixelFormat) +
                                    " is outside the unsigned 32-bit range.");
  const ImageBacking backing = imageBackingFromName(parameters.string(3));
  return ImageDescriptor(height, width, static_cast<uint32_t>(pixelFormat), backing,
                         parameters.int64Array(4));
}

ImageDescriptor ImageDescriptor::fromImageShape(std::span<const int64_t> shape) {
  if (shape.size() != 3)
    throw KernelError::invalidParameters("ImageType",
                                         "Rank must be 3 but was " + std::to_string(shape.size()));
  uint32_t pixelFormat;
  switch (shape[2]) {
  case 3: pixelFormat = 24; break;
  case 4: pixelFormat = 32; break;
  default:
    throw KernelError::invalidParameters("ImageType", "Could not infer fourCC for " +
                                                          std::to_string(shape[2]) + " channels");
  }
  return ImageDescriptor(shape[0], shape[1], pixelFormat);
}

} // namespace TarselRuntime
