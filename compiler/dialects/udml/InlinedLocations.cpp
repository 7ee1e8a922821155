//===- InlinedLocations.cpp - call-site locations of inlined ops ----------===//

#include "compiler/dialects/udml/InlinedLocations.h"

void mlir::debuginfo::updateInlinedLocations(
    Operation *, llvm::iterator_range<Region::iterator>) {}
