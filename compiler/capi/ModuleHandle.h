// Modules behind `quibc_module_t`: parsing, copying, combining and writing.
#ifndef QUIBC_MODULEHANDLE_H
#define QUIBC_MODULEHANDLE_H

#include "BytecodeBlob.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OwningOpRef.h"

#include <optional>

namespace mlir::quibc {

/// The producer written into bytecode.
inline constexpr llvm::StringLiteral kBytecodeProducer = "MLIR22.0.0git";

/// Parses MLIR text; a single top-level `builtin.module` is returned as it
/// is, other top-level operations are wrapped into a new module. Null on
/// failure (diagnostics go to the context).
OwningOpRef<ModuleOp> parseModuleText(MLIRContext *context, llvm::StringRef text);
/// Parses MLIR text or bytecode (unversioned), or a versioned stored module.
OwningOpRef<ModuleOp> parseModuleBuffer(MLIRContext *context, llvm::MemoryBufferRef buffer,
                                        bool unversioned);
/// A new module holding copies of the top-level operations of `modules`, in
/// order; the inputs are left intact.
OwningOpRef<ModuleOp> combineModules(llvm::ArrayRef<ModuleOp> modules);

bool writeTextFile(ModuleOp module, llvm::StringRef path, bool printLocations,
                   bool elideResources);
/// A version above 0 writes the versioned form of a copy of `module`.
bool writeBytecodeFile(ModuleOp module, int64_t dialectVersion, llvm::StringRef path,
                       bool elideResources);
/// Null when conversion or writing fails.
quibc_bytecode_blob_t writeBytecodeBlob(ModuleOp module, std::optional<uint64_t> dialectVersion);
/// format 0: bytecode, 1: text, otherwise the program file.
bool writeModule(ModuleOp module, int format, int dialectVersion, llvm::StringRef path);
bool writeDebugInfoFile(ModuleOp module, llvm::StringRef path, llvm::StringRef idAttribute);

/// Writes a file through `write`: a regular file (new or existing) is written
/// to a temporary file beside it and renamed into place; any other existing
/// path (a device, a pipe) is written directly. The stream is checked after
/// closing; on failure an error naming the path is emitted at `location`.
LogicalResult writeFile(Location location, llvm::StringRef path,
                        llvm::function_ref<LogicalResult(llvm::raw_ostream &)> write);

} // namespace mlir::quibc

#endif
