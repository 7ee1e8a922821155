//===- LocationTranslation.h - builtin locations to debug locations -*- C++ -*-===//
//
// Turns MLIR's builtin locations into debug-info locations whose scope says
// where in the program they belong, gives a whole module debug-info
// locations (a compile unit per symbol table, a subprogram per function),
// and attaches op identifiers to locations as metadata entries.
//
// Three encodings in builtin locations carry metadata: a name location whose
// child is a file location named "op_id" (an op identifier under the tag
// given as the name), a name location whose child is a file location named
// V (the pair name = V), and a fused location whose metadata is the string
// "call_stack" (the frames of the op's call stack).
//
// Functions that give a null attribute have reported their error.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_DEBUGINFO_LOCATIONTRANSLATION_H
#define TARSEL_COMPILER_DIALECTS_DEBUGINFO_LOCATIONTRANSLATION_H

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

#include "llvm/ADT/StringMap.h"

#include <cstdint>

namespace mlir::QUIB::DebugInfo {

/// File attributes by file name text, for one module replacement: each
/// source file is read and hashed at most once.
using FileCache = llvm::StringMap<FileAttr>;

/// Gives every op under `root` (the root included) and every block argument
/// a debug-info location. Stops at the first failure.
LogicalResult replaceLocationsWithDebugInfo(Operation *root, StringRef producer, bool optimized);

/// The debug-info location of `location` in the context of `op`, which
/// supplies the scope and receives the errors; null on failure.
LocationAttr translateLocation(Operation *op, Location location);

/// The file-line-column location that `location` points at, or null for
/// a location without one.
FileLineColRange getFileLocation(Location location);

/// The file attribute of `fileName`: its directory and name, and the
/// SHA-256 digest of its bytes (empty for anything but a readable regular
/// file of at most `maxHashedFileSize` bytes).
FileAttr getOrCreateFileAttr(MLIRContext *context, StringRef fileName, FileCache &cache);

/// The largest source file whose digest is taken.
inline constexpr uint64_t maxHashedFileSize = uint64_t(64) << 20;

/// The entry "op_id" = {type = `type`, value = `id` as ui64}.
MetadataAttr makeOpIdMetadata(StringRef type, uint64_t id, MLIRContext *context);

/// Adds `entry` to the debug-info or metadata location of `op` (once);
/// other locations stay as they are.
void addLocationMetadata(Operation *op, MetadataAttr entry);

/// `location` with `extra` appended to its fused locations.
LocationAttr addFusedLocations(LocationAttr::EmitErrorFn emitError, LocationAttr location,
                               ArrayRef<LocationAttr> extra);

/// The first ancestor of `op` (never `op` itself) that is a symbol with a
/// `sym_name`, or null.
Operation *nearestNamedSymbol(Operation *op);

/// The first ancestor of `op` (never `op` itself) with the symbol-table
/// trait, or null.
Operation *nearestSymbolTable(Operation *op);

/// The empty file location: no file name, line 0, column 0.
FileLineColRange emptyFileLocation(MLIRContext *context);

/// The location with the empty file location, the unit scope and nothing
/// else.
LocationAttr unknownDebugInfoLocation(MLIRContext *context);

/// True when `location` has a file location whose name is neither empty nor
/// "-".
bool hasUsableFileName(Location location);

} // namespace mlir::QUIB::DebugInfo

#endif // TARSEL_COMPILER_DIALECTS_DEBUGINFO_LOCATIONTRANSLATION_H
