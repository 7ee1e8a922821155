// Services that the module and metadata slots reach through hooks: the
// versioned form of stored modules, the program metadata readers, and the
// program and debug-info file writers. They belong to the serialization and
// versioning libraries of the compiler; `installCompilerServices` installs
// the hooks of those that are built, explicitly, from the one-time
// initialization (`quibc_initialize`). A hook that no built library provides
// stays empty, and the slots that need it fail with a diagnostic naming what
// is missing.
#ifndef QUIBC_COMPILERSERVICES_H
#define QUIBC_COMPILERSERVICES_H

#include "ProgramMetadata.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OwningOpRef.h"
#include "llvm/Support/MemoryBufferRef.h"

#include <functional>

namespace mlir::quibc {

struct CompilerServices {
  /// Converts `module` in place into the versioned form of `targetVersion`
  /// and returns the operation to write (the versioned module inside it).
  std::function<FailureOr<Operation *>(ModuleOp module, int64_t targetVersion)> convertToVersioned;
  /// Reads a versioned stored module and converts it to the compiler's dialects.
  std::function<OwningOpRef<ModuleOp>(MLIRContext *context, llvm::MemoryBufferRef buffer)>
      parseVersioned;
  /// Reads the program metadata (the detailed form when `detailed`).
  std::function<LogicalResult(MLIRContext *context, llvm::MemoryBufferRef buffer, bool detailed,
                              ProgramMetadataRecord &record)>
      readProgramMetadata;
  /// Writes the program file of a compiled module.
  std::function<LogicalResult(ModuleOp module, llvm::StringRef path)> writeProgram;
  /// Writes the debug-info file of a compiled module, identifying operations
  /// by the attribute `idAttribute`.
  std::function<LogicalResult(ModuleOp module, llvm::raw_ostream &os, llvm::StringRef idAttribute)>
      writeDebugInfo;
};

/// The process-wide hooks.
CompilerServices &compilerServices();

/// Installs into `services` the hook of every library that provides one,
/// leaving the others as they are. Runs once per process, from the one-time
/// initialization of the function table, before the first use of any slot.
void installCompilerServices(CompilerServices &services);

} // namespace mlir::quibc

#endif
