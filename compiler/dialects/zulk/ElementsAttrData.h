//===- ElementsAttrData.h - raw bytes of constant attributes ----*- C++ -*-===//
//
// The bytes a program or debug-info file stores for a constant payload:
// elements of 8 bits or more whole, in host byte order (a complex element
// as its two parts); signless `i1` one byte per element; narrower elements
// bit-packed from the least significant bit of byte 0.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_ZULK_ELEMENTSATTRDATA_H
#define TARSEL_COMPILER_DIALECTS_ZULK_ELEMENTSATTRDATA_H

#include "mlir/IR/Attributes.h"
#include "mlir/IR/Location.h"
#include "mlir/Support/LLVM.h"

#include <cstdint>

namespace mlir::zulk {

/// The bits one element of `type` takes in that layout: its bit width, twice
/// the part's for a complex type, 8 for signless `i1`, 64 for `index`; 0 for
/// an element type without a fixed width.
uint64_t getStoredElementBits(Type type);

/// Copies the data of `attr` (a dense elements, dense array or dense resource
/// elements attribute) into `destination`, which holds `size` bytes. Reports
/// at `location` and writes nothing when it does not fit or the attribute
/// kind has no such data.
LogicalResult copyElementsAttrData(Location location, Attribute attr,
                                   void *destination, uint64_t size);

} // namespace mlir::zulk

#endif // TARSEL_COMPILER_DIALECTS_ZULK_ELEMENTSATTRDATA_H
