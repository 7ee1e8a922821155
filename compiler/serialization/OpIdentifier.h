//===- OpIdentifier.h - operation identifiers in locations ------*- C++ -*-===//
//
// Programs and their debug-info files are tied together by operation
// identifiers that the compiler stores in op locations, under a key naming
// the stage that assigned them ("zulk" for programs).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_SERIALIZATION_OPIDENTIFIER_H
#define TARSEL_COMPILER_SERIALIZATION_OPIDENTIFIER_H

#include "mlir/IR/Location.h"

#include <cstdint>
#include <optional>

namespace mlir::tarsel {

/// The identifier that `location` carries under `key`: the line of a
/// file location named "op_id" under a name location named `key`; the
/// "value" of a debug-info location's "op_id" metadata entry whose "type" is
/// `key`, else the first found in its nested locations; the first found in a
/// fused location's parts. None for any other location.
std::optional<int64_t> lookupOpIdentifier(Location location, llvm::StringRef key);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_SERIALIZATION_OPIDENTIFIER_H
