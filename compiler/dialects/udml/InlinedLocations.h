//===- InlinedLocations.h - call-site locations of inlined ops --*- C++ -*-===//
//
// The import dialect's inliner hands every inlined block to this function so
// that the locations of the inlined ops can record the call site. It leaves
// locations unchanged until the debug-info locations exist.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_UDML_INLINEDLOCATIONS_H
#define TARSEL_COMPILER_DIALECTS_UDML_INLINEDLOCATIONS_H

#include "mlir/IR/Operation.h"
#include "mlir/IR/Region.h"

namespace mlir::debuginfo {

void updateInlinedLocations(Operation *call,
                            llvm::iterator_range<Region::iterator> inlinedBlocks);

} // namespace mlir::debuginfo

#endif // TARSEL_COMPILER_DIALECTS_UDML_INLINEDLOCATIONS_H
