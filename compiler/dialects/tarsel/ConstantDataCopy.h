//===- ConstantDataCopy.h - constant data in the program file ---*- C++ -*-===//
//
// The layout in which the program file stores a constant's elements, and the
// copy of a constant attribute's data into it. Element i of bit width w
// occupies bits [i * s, i * s + w) of the buffer, counted from the least
// significant bit of byte 0: the stride s is 8 for signless `i1` (one byte
// per boolean, value in bit 0) and w for every other type, so other 1-bit
// and all sub-byte types lie packed back to back (two 4-bit elements per
// byte, low nibble first) and whole-byte types lie contiguous. A complex
// element takes twice the bits of its part.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_CONSTANTDATACOPY_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_CONSTANTDATACOPY_H

#include "mlir/IR/Attributes.h"
#include "mlir/IR/Location.h"
#include "mlir/Support/LLVM.h"

#include <cstdint>

namespace mlir::tarsel {

/// The stride s of one element of `type` in that layout: its bit width,
/// twice the part's for a complex type, 8 for signless `i1`, 64 for `index`;
/// 0 for an element type without a fixed width.
uint64_t getStoredElementBits(Type type);

/// Copies the data of `attr` (a dense elements, dense array or dense
/// resource elements attribute) into `destination`, which holds `size`
/// bytes, in the layout above. Reports at `location` and writes nothing when
/// the data does not fit or the attribute has no such data.
LogicalResult copyElementsAttrData(Location location, Attribute attr, void *destination,
                                   uint64_t size);

/// Copies `count` elements of `bitWidth` bits from `source`, where element i
/// starts at bit i * t (t: the width rounded up to `sourceAlignBits`; every
/// element reads element 0 when `splat`), to `destination`, where it starts
/// at bit i * s (s: the width rounded up to `destinationAlignBits`). Writes
/// the ceil(count * s / 8) bytes the elements cover, whole: bits among them
/// that no element covers are cleared.
void copyPackedElements(const void *source, unsigned sourceAlignBits, void *destination,
                        unsigned destinationAlignBits, uint64_t bitWidth, uint64_t count,
                        bool splat);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_CONSTANTDATACOPY_H
