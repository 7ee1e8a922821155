//===- ProgramWriter.h - the program file of a zulk module ------*- C++ -*-===//
//
// Turns a program-dialect module into a program file (64-byte header,
// FlatBuffer, data area) and writes its debug-info file beside it.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_SERIALIZATION_PROGRAMWRITER_H
#define TARSEL_COMPILER_SERIALIZATION_PROGRAMWRITER_H

#include "mlir/IR/BuiltinOps.h"
#include "llvm/ADT/SmallString.h"

#include <functional>

namespace mlir::tarsel {

/// Receives the texts of the errors that the program file write reports
/// besides the diagnostics on the module's ops.
using ProgramWriteReport = std::function<void(const llvm::Twine &)>;

/// Writes the program file alone at `path` (through a temporary renamed into
/// place on success). On failure no file is left at `path`.
LogicalResult writeZULKProgramFile(ModuleOp module, llvm::StringRef path,
                                   const ProgramWriteReport &report);

/// The path of the debug-info file of the program at `programPath`: its
/// extension replaced by "dbginfo", or that appended when it has none.
llvm::SmallString<256> getDebugInfoPath(llvm::StringRef programPath);

/// Writes the debug-info file of the program at `programPath`.
LogicalResult writeZULKDebugInfo(ModuleOp module, llvm::StringRef programPath);

/// Writes the program file and then its debug-info file; reports every
/// error as a diagnostic.
LogicalResult writeZULKProgram(ModuleOp module, llvm::StringRef path);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_SERIALIZATION_PROGRAMWRITER_H
