#include "TarselRuntime/Kernels/Arrays/ImagePixelCopies.h"

#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Arrays/ElementOffsetSequence.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/KernelError.h"

#include <span>
#include <string>

namespace TarselRuntime::Arrays {

namespace {

[[noreturn]] void fail(std::string_view kernelName, std::string message) {
  throw KernelError::invalidParameters(std::string(kernelName), std::move(message));
}

int64_t requireChannels(std::string_view kernelName, const PixelBuffer &buffer) {
  const std::optional<int64_t> channels = pixelBufferBytesPerPixel(buffer.pixelFormatType());
  if (!channels)
    fail(kernelName, "Invalid fourCC " + std::to_string(buffer.pixelFormatType()));
  return *channels;
}

void requireRank3(std::string_view kernelName, std::span<const int64_t> shape) {
  if (shape.size() != 3)
    fail(kernelName, "NDArray must have rank 3 for image copy (height, width, channels)");
}

void requireImageShape(std::string_view kernelName, std::span<const int64_t> shape, const PixelBuffer &buffer,
                       int64_t channels) {
  if (shape[0] != buffer.height() || shape[1] != buffer.width() || shape[2] != channels)
    fail(kernelName, "NDArray shape " + formatIntList(shape) + " does not match image dimensions " +
                         formatIntList(std::vector<int64_t>{buffer.height(), buffer.width(), channels}));
}

/// The buffer's pixels as a uint8 view of shape [height, width, channels],
/// rows `bytesPerRow` apart, after checking that every pixel lies in the
/// buffer's storage.
NDArrayUnownedView pixelView(std::string_view kernelName, const PixelBuffer &buffer, int64_t channels) {
  std::byte *start = buffer.storageStart();
  if (!start)
    fail(kernelName, "Pixel buffer has nil base address");
  const int64_t height = buffer.height(), width = buffer.width(), bytesPerRow = buffer.bytesPerRow();
  if (height < 0 || width < 0)
    fail(kernelName, "Image dimensions " + std::to_string(height) + " x " + std::to_string(width) +
                         " must not be negative");
  if (height > 0 && width > 0) {
    const int64_t last =
        checkedAdd(checkedAdd(checkedMul(height - 1, bytesPerRow), checkedMul(width - 1, channels)), channels - 1);
    const auto storageByteCount = static_cast<int64_t>(buffer.storage().size());
    if (last >= storageByteCount)
      fail(kernelName, "Pixel buffer storage of " + std::to_string(storageByteCount) + " bytes ends before byte " +
                           std::to_string(last) + " of its last pixel");
  }
  return NDArrayUnownedView::unchecked({start, 0}, ScalarType::uint8, DimensionArray({height, width, channels}),
                                       DimensionArray({bytesPerRow, channels, 1}), DimensionArray({1, 1, 1}));
}

/// The same elements as uint8: the bytes of a bool array are copied as they
/// are; every other type is left as it is.
NDArrayUnownedView asBytes(const NDArrayUnownedView &view) {
  if (view.scalarType() != ScalarType::bool_)
    return view;
  return NDArrayUnownedView::unchecked(view.storage(), ScalarType::uint8, view.shape(), view.strides(),
                                       view.interleave());
}

bool hasNegativeStride(const NDArrayUnownedView &view) {
  for (int64_t stride : view.strides())
    if (stride < 0)
      return true;
  return false;
}

/// Copies the bytes of `from` into `to`, element i into element i in
/// row-major order: copyElements for every layout it takes (any element
/// type, split across threads when large), and one byte at a time through
/// both views' offsets when a byte array has negative strides (a caller's
/// reversed view), which copyElements does not take.
void copyPixelBytes(const NDArrayUnownedView &to, const NDArrayUnownedView &from) {
  const bool bytes = !TarselNumerics::isSubByte(to.scalarType()) && !TarselNumerics::isSubByte(from.scalarType());
  if (!bytes || !(hasNegativeStride(to) || hasNegativeStride(from))) {
    NDArrayMutableRawView(to).copyElements(NDArrayRawView(from));
    return;
  }
  ElementOffsetSequence target = makeOffsetIterator(to.shape().span(), to.strides().span(), to.interleave().span());
  ElementOffsetSequence source =
      makeOffsetIterator(from.shape().span(), from.strides().span(), from.interleave().span());
  std::byte *out = to.startAddress();
  const std::byte *in = from.startAddress();
  int64_t t = 0, s = 0;
  while (target.advance(t) && source.advance(s))
    out[t] = in[s];
}

} // namespace

void copyImageToArray(std::string_view kernelName, const PixelBuffer &buffer, const NDArrayMutableRawView &array) {
  asKernelError(kernelName, [&] {
    const int64_t channels = requireChannels(kernelName, buffer);
    requireRank3(kernelName, array.shape());
    requireImageShape(kernelName, array.shape(), buffer, channels);
    copyPixelBytes(asBytes(array._view()), pixelView(kernelName, buffer, channels));
  });
}

void copyArrayToImage(std::string_view kernelName, const NDArrayRawView &array, const PixelBuffer &buffer) {
  asKernelError(kernelName, [&] {
    requireRank3(kernelName, array.shape());
    const int64_t channels = requireChannels(kernelName, buffer);
    requireImageShape(kernelName, array.shape(), buffer, channels);
    copyPixelBytes(pixelView(kernelName, buffer, channels), array._view());
  });
}

} // namespace TarselRuntime::Arrays
