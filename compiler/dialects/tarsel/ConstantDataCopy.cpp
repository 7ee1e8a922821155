//===- ConstantDataCopy.cpp - constant data in the program file -----------===//

#include "compiler/dialects/tarsel/ConstantDataCopy.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/DialectResourceBlobManager.h"
#include "llvm/Support/MathExtras.h"

#include <algorithm>
#include <cstring>

using namespace mlir;

uint64_t mlir::tarsel::getStoredElementBits(Type type) {
  if (auto complex = dyn_cast<ComplexType>(type))
    return 2 * getStoredElementBits(complex.getElementType());
  if (type.isSignlessInteger(1))
    return 8;
  if (type.isIndex())
    return 64;
  if (type.isIntOrFloat())
    return type.getIntOrFloatBitWidth();
  return 0;
}

namespace {

/// The bit width of one element of `type` (twice the part's for a complex
/// type, 64 for `index`), or 0 when MLIR's storage of it cannot be copied
/// into the file layout: no fixed width, or complex parts narrower than a
/// byte, which MLIR pads to whole bytes each.
uint64_t getCopyableBitWidth(Type type) {
  if (auto complex = dyn_cast<ComplexType>(type)) {
    uint64_t part = getCopyableBitWidth(complex.getElementType());
    return part % 8 == 0 ? 2 * part : 0;
  }
  if (type.isIndex())
    return 64;
  if (type.isIntOrFloat())
    return type.getIntOrFloatBitWidth();
  return 0;
}

/// Bytes that `count` elements of `strideBits` each cover; saturates
/// instead of wrapping around.
uint64_t coveredBytes(uint64_t count, uint64_t strideBits) {
  uint64_t bits = llvm::SaturatingMultiply(count, strideBits);
  return bits / 8 + (bits % 8 != 0);
}

bool readBit(const uint8_t *data, uint64_t index) { return (data[index / 8] >> (index % 8)) & 1; }

/// Fills `length` bytes of `destination` with the `elementBytes` bytes at
/// `element` over and over, the last repetition cut short.
void fillRepeated(uint8_t *destination, uint64_t length, const uint8_t *element,
                  uint64_t elementBytes) {
  uint64_t filled = std::min(length, elementBytes);
  std::memcpy(destination, element, filled);
  // The filled prefix is whole repetitions, so doubling it keeps the pattern.
  while (filled < length) {
    uint64_t chunk = std::min(filled, length - filled);
    std::memcpy(destination + filled, destination, chunk);
    filled += chunk;
  }
}

/// Packs elements of W bits, held one per source byte (in its low bits),
/// back to back into `destination`; W divides 8. The loop over whole bytes
/// is written for the compiler to vectorize.
template <unsigned W>
void packWholeBytes(const uint8_t *__restrict source, bool splat, uint8_t *__restrict destination,
                    uint64_t count) {
  constexpr unsigned perByte = 8 / W;
  constexpr unsigned mask = (1u << W) - 1;
  const uint64_t full = count / perByte;
  if (splat) {
    unsigned pattern = 0;
    for (unsigned k = 0; k < perByte; ++k)
      pattern |= (source[0] & mask) << (k * W);
    std::memset(destination, static_cast<int>(pattern), full);
  } else {
    for (uint64_t j = 0; j < full; ++j) {
      unsigned byte = 0;
      for (unsigned k = 0; k < perByte; ++k)
        byte |= (source[j * perByte + k] & mask) << (k * W);
      destination[j] = static_cast<uint8_t>(byte);
    }
  }
  if (uint64_t rest = count - full * perByte) {
    unsigned byte = 0;
    for (unsigned k = 0; k < rest; ++k)
      byte |= (source[splat ? 0 : full * perByte + k] & mask) << (k * W);
    destination[full] = static_cast<uint8_t>(byte);
  }
}

/// The same for any width under 8, through a bit accumulator.
void packBytes(const uint8_t *source, bool splat, uint8_t *destination, unsigned width,
               uint64_t count) {
  switch (width) {
  case 1:
    return packWholeBytes<1>(source, splat, destination, count);
  case 2:
    return packWholeBytes<2>(source, splat, destination, count);
  case 4:
    return packWholeBytes<4>(source, splat, destination, count);
  default:
    break;
  }
  const uint64_t mask = (uint64_t{1} << width) - 1;
  uint64_t pending = 0;
  unsigned pendingBits = 0;
  for (uint64_t i = 0; i < count; ++i) {
    pending |= (source[splat ? 0 : i] & mask) << pendingBits;
    pendingBits += width;
    for (; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
      *destination++ = static_cast<uint8_t>(pending);
  }
  if (pendingBits != 0)
    *destination = static_cast<uint8_t>(pending);
}

} // namespace

void mlir::tarsel::copyPackedElements(const void *sourceData, unsigned sourceAlignBits,
                                      void *destinationData, unsigned destinationAlignBits,
                                      uint64_t bitWidth, uint64_t count, bool splat) {
  const auto *source = static_cast<const uint8_t *>(sourceData);
  auto *destination = static_cast<uint8_t *>(destinationData);
  const uint64_t sourceStride = llvm::alignTo(bitWidth, sourceAlignBits);
  const uint64_t destinationStride = llvm::alignTo(bitWidth, destinationAlignBits);
  const uint64_t length = coveredBytes(count, destinationStride);
  if (length == 0)
    return;

  // One whole-byte element repeated.
  if (splat && destinationStride <= sourceStride && sourceStride % destinationStride == 0 &&
      sourceStride % 8 == 0 && bitWidth % 8 == 0)
    return fillRepeated(destination, length, source, bitWidth / 8);
  // The same layout on both sides.
  if (!splat && sourceStride == destinationStride)
    return (void)std::memcpy(destination, source, coveredBytes(count, sourceStride));
  // Narrow elements held a byte each, packed.
  if (bitWidth < 8 && sourceStride == 8 && destinationStride == bitWidth)
    return packBytes(source, splat, destination, static_cast<unsigned>(bitWidth), count);

  // Element by element into cleared bytes.
  std::memset(destination, 0, length);
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t from = splat ? 0 : i * sourceStride;
    uint64_t to = i * destinationStride;
    uint64_t bit = 0;
    if (from % 8 == 0 && to % 8 == 0) {
      bit = bitWidth / 8 * 8;
      std::memcpy(destination + to / 8, source + from / 8, bitWidth / 8);
    }
    for (; bit < bitWidth; ++bit)
      if (readBit(source, from + bit))
        destination[(to + bit) / 8] |= static_cast<uint8_t>(1u << ((to + bit) % 8));
  }
}

LogicalResult mlir::tarsel::copyElementsAttrData(Location location, Attribute attr,
                                                 void *destination, uint64_t size) {
  if (auto dense = dyn_cast<DenseElementsAttr>(attr)) {
    Type elementType = dense.getElementType();
    uint64_t width = getCopyableBitWidth(elementType);
    if (width == 0)
      return emitError(location) << "Unsupported attribute type: " << attr;
    uint64_t count = dense.getNumElements();
    if (coveredBytes(count, getStoredElementBits(elementType)) > size)
      return emitError(location, "The dest size is not large enough for copying DenseElementsAttr");
    // MLIR packs 1-bit elements and starts every other element on a byte.
    copyPackedElements(dense.getRawData().data(), width == 1 ? 1 : 8, destination,
                       elementType.isSignlessInteger(1) ? 8 : 1, width, count, dense.isSplat());
    return success();
  }
  if (auto array = dyn_cast<DenseArrayAttr>(attr)) {
    ArrayRef<char> raw = array.getRawData();
    if (raw.size() > size)
      return emitError(location, "The dest size is not large enough for copying DenseArrayAttr");
    if (!raw.empty())
      std::memcpy(destination, raw.data(), raw.size());
    return success();
  }
  if (auto resource = dyn_cast<DenseResourceElementsAttr>(attr)) {
    static constexpr const char *tooSmall =
        "The dest size is not large enough for copying DenseResourceElementsAttr";
    Type elementType = resource.getElementType();
    if (elementType.isIntOrFloat() &&
        coveredBytes(resource.getNumElements(), elementType.getIntOrFloatBitWidth()) > size)
      return emitError(location, tooSmall);
    AsmResourceBlob *blob = resource.getRawHandle().getBlob();
    if (!blob)
      return emitError(location, "no blob on this op");
    // The blob is copied whole, so its own length decides: an `i1` blob
    // holds a byte per element, more than the elements' bits.
    ArrayRef<char> raw = blob->getData();
    if (raw.size() > size)
      return emitError(location, tooSmall);
    if (!raw.empty())
      std::memcpy(destination, raw.data(), raw.size());
    return success();
  }
  return emitError(location) << "Unsupported attribute type: " << attr;
}
