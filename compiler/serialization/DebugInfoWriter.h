//===- DebugInfoWriter.h - the debug-info file of a program -----*- C++ -*-===//
//
// Writes the debug-info file that travels beside a program file: the 64-byte
// header and the FlatBuffer that maps op ids to source locations. It reads
// debug information in its versioned (`aicode`) form; callers convert the
// module's locations first.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_SERIALIZATION_DEBUGINFOWRITER_H
#define TARSEL_COMPILER_SERIALIZATION_DEBUGINFOWRITER_H

#include "mlir/IR/Operation.h"
#include "llvm/Support/raw_ostream.h"

namespace mlir::tarsel {

/// The attribute that holds op ids in programs.
inline constexpr llvm::StringLiteral kProgramOpIdAttribute = "zulk_op_id";

/// Writes the debug-info file of `op` (isolated from above, usually the
/// module) to `os`, finding op ids in the attribute `opIdAttribute` or in
/// the operations' location metadata. On failure (an error reported on
/// `op`) nothing has been written. A plain stream keeps its own errors;
/// callers check them.
LogicalResult writeDebugInfoFlatBuffer(Operation *op, llvm::raw_ostream &os,
                                       llvm::StringRef opIdAttribute);

/// The same to a file stream, which is flushed and checked: a write that
/// did not reach the file fails (after an error on `op`). The stream keeps
/// its error for its owner to clear.
LogicalResult writeDebugInfoFlatBuffer(Operation *op, llvm::raw_fd_ostream &os,
                                       llvm::StringRef opIdAttribute);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_SERIALIZATION_DEBUGINFOWRITER_H
