//===- LocationScopes.h - concrete scopes and inlined locations -*- C++ -*-===//
//
// Replaces the symbolic scopes of debug-info locations by the scopes that
// the referred-to ops' locations carry, and rewrites the locations of ops an
// inliner copies into a caller so that they record the call site. Functions
// that give a null attribute have reported their error.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_DEBUGINFO_LOCATIONSCOPES_H
#define TARSEL_COMPILER_DIALECTS_DEBUGINFO_LOCATIONSCOPES_H

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

#include "mlir/IR/Region.h"
#include "mlir/IR/SymbolTable.h"

namespace mlir::QUIB::DebugInfo {

/// Gives `op` its debug-info location with concrete scopes; other locations
/// are left alone. Fails after "failed to get a new location with a
/// concrete scope" on the op.
LogicalResult updateLocationScope(Operation *op, SymbolTableCollection &symbolTables);

/// `location` with concrete scopes, resolved from `op`, which receives the
/// errors; null on failure.
LocationAttr getLocationWithConcreteScope(LocationAttr location, SymbolTableCollection &symbolTables,
                                          Operation *op);

/// The scope of the op that `symbol` names as seen from `op`; the unit scope
/// (with a warning on `op`) when there is none.
Attribute resolveScopeSymbol(SymbolTableCollection &symbolTables, Operation *op, SymbolRefAttr symbol);

/// The location of an op with location `location` inlined at `call`, whose
/// location is `callLocation`: `callLocation` appended to the inlining chain.
LocationAttr inlineLocationAt(LocationAttr::EmitErrorFn emitError, SymbolTableCollection &symbolTables,
                              Operation *call, LocationAttr callLocation, LocationAttr location);

/// inlineLocationAt with the call's own location, which must be a
/// debug-info location.
LocationAttr inlineLocationAtCall(LocationAttr::EmitErrorFn emitError, SymbolTableCollection &symbolTables,
                                  Operation *call, LocationAttr location);

/// Rewrites the location of every op in `inlinedBlocks`, just inlined at
/// `call`, to record the call site; does nothing in a context that has not
/// loaded the debug-info dialect.
void updateInlinedLocations(Operation *call, llvm::iterator_range<Region::iterator> inlinedBlocks);

} // namespace mlir::QUIB::DebugInfo

#endif // TARSEL_COMPILER_DIALECTS_DEBUGINFO_LOCATIONSCOPES_H
