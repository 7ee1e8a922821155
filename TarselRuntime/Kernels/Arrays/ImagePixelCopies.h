#pragma once
// Moving pixels between a pixel buffer and an array of shape [height, width,
// channels]: channel c of pixel (y, x) is byte y × bytesPerRow + x × C + c of
// the buffer's storage (C = 3 for 24RGB, 4 for 32ARGB and 32BGRA) and
// element [y, x, c] of the array, read or written through the array's
// strides. Bytes move unchanged: no scaling and no reordering of channels.
//
// Every check comes before the first byte moves, so a refused copy changes
// nothing. Refusals are KernelErrors (invalidParameters) of the calling
// kernel.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Program/PixelBuffer.h"

#include <cstdint>
#include <string_view>

namespace TarselRuntime::Arrays {

/// Fills `array` (uint8, or a type of unsigned bytes: bool, whose bytes are
/// copied as they are, and uint1 … uint7, which keep the low bits) from the
/// buffer. Refuses, in this order: "Invalid fourCC <code>", "NDArray must
/// have rank 3 for image copy (height, width, channels)", "NDArray shape [..]
/// does not match image dimensions [height, width, C]", a buffer without
/// storage and a buffer whose storage ends before its last pixel.
void copyImageToArray(std::string_view kernelName, const PixelBuffer &buffer, const NDArrayMutableRawView &array);

/// Fills the buffer from `array` (uint8). Refuses as copyImageToArray, the
/// rank checked before the pixel format. Storage bytes between the end of a
/// row's pixels and the next row are not written.
void copyArrayToImage(std::string_view kernelName, const NDArrayRawView &array, const PixelBuffer &buffer);

} // namespace TarselRuntime::Arrays
