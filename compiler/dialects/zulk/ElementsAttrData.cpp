//===- ElementsAttrData.cpp - raw bytes of constant attributes ------------===//

#include "compiler/dialects/zulk/ElementsAttrData.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/DialectResourceBlobManager.h"

#include <cstring>

using namespace mlir;

uint64_t mlir::zulk::getStoredElementBits(Type type) {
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

/// Bit `index` of the LSB-first bit string at `data`.
bool readBit(ArrayRef<char> data, uint64_t index) {
  return (static_cast<unsigned char>(data[index / 8]) >> (index % 8)) & 1;
}

/// The bits MLIR stores one element of `type` in: 1-bit integers packed,
/// everything else in whole bytes (each part of a complex element).
uint64_t getMlirStorageBits(Type type) {
  if (auto complex = dyn_cast<ComplexType>(type))
    return 2 * llvm::alignTo<8>(getMlirStorageBits(complex.getElementType()));
  if (type.isInteger(1))
    return 1;
  return llvm::alignTo<8>(zulk::getStoredElementBits(type));
}

/// True when the file layout of `elementType` (`elementBits` per element)
/// can be made from MLIR's storage of it: whole bytes as stored, signless
/// `i1` from its packed bits, narrower integers and floats packed. A complex
/// of parts narrower than a byte cannot.
bool canCopyDense(Type elementType, uint64_t elementBits) {
  if (getMlirStorageBits(elementType) == elementBits && elementBits % 8 == 0)
    return true;
  return elementType.isSignlessInteger(1) ||
         (elementBits < 8 && !isa<ComplexType>(elementType));
}

/// Copies the `count` elements of `attr` into the file layout, which
/// `canCopyDense` allows.
void copyDenseElements(DenseElementsAttr attr, uint64_t elementBits,
                       uint64_t count, char *destination) {
  ArrayRef<char> raw = attr.getRawData();
  Type elementType = attr.getElementType();
  uint64_t storedBits = getMlirStorageBits(elementType);
  // A splat stores one element, which every index reads.
  uint64_t step = attr.isSplat() ? 0 : 1;
  if (storedBits == elementBits && elementBits % 8 == 0) {
    uint64_t bytes = elementBits / 8;
    if (step == 1) {
      std::memcpy(destination, raw.data(), count * bytes);
      return;
    }
    for (uint64_t i = 0; i < count; ++i)
      std::memcpy(destination + i * bytes, raw.data(), bytes);
    return;
  }
  if (elementType.isSignlessInteger(1)) { // one byte per element
    for (uint64_t i = 0; i < count; ++i)
      destination[i] = readBit(raw, i * step) ? 1 : 0;
    return;
  }
  // Narrower than a byte: `elementBits` bits per element, packed.
  std::memset(destination, 0, (count * elementBits + 7) / 8);
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t source = i * step * storedBits;
    for (uint64_t bit = 0; bit < elementBits; ++bit) {
      if (!readBit(raw, source + bit))
        continue;
      uint64_t target = i * elementBits + bit;
      destination[target / 8] = static_cast<char>(
          static_cast<unsigned char>(destination[target / 8]) | (1u << (target % 8)));
    }
  }
}

} // namespace

LogicalResult mlir::zulk::copyElementsAttrData(Location location, Attribute attr,
                                               void *destination, uint64_t size) {
  char *target = static_cast<char *>(destination);
  if (auto dense = dyn_cast<DenseIntOrFPElementsAttr>(attr)) {
    uint64_t bits = getStoredElementBits(dense.getElementType());
    if (bits != 0 && canCopyDense(dense.getElementType(), bits)) {
      uint64_t count = dense.getNumElements();
      if ((count * bits + 7) / 8 > size)
        return emitError(location,
                         "The dest size is not large enough for copying DenseElementsAttr");
      copyDenseElements(dense, bits, count, target);
      return success();
    }
  } else if (auto array = dyn_cast<DenseArrayAttr>(attr)) {
    ArrayRef<char> raw = array.getRawData();
    if (raw.size() > size)
      return emitError(location,
                       "The dest size is not large enough for copying DenseArrayAttr");
    if (!raw.empty())
      std::memcpy(target, raw.data(), raw.size());
    return success();
  } else if (auto resource = dyn_cast<DenseResourceElementsAttr>(attr)) {
    AsmResourceBlob *blob = resource.getRawHandle().getBlob();
    if (!blob)
      return emitError(location, "no blob on this op");
    ArrayRef<char> raw = blob->getData();
    if (raw.size() > size)
      return emitError(location, "The dest size is not large enough for copying "
                                 "DenseResourceElementsAttr");
    if (!raw.empty())
      std::memcpy(target, raw.data(), raw.size());
    return success();
  }
  return emitError(location) << "Unsupported attribute type: " << attr;
}
