//===- ZulkServices.h - services of the program dialect ---------*- C++ -*-===//
//
// What the lowering to the program dialect and the program writer ask of the
// dialect besides its ops' own methods.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_ZULK_ZULKSERVICES_H
#define TARSEL_COMPILER_DIALECTS_ZULK_ZULKSERVICES_H

#include "compiler/dialects/zulk/ZulkDialect.h"

#include "llvm/ADT/StringRef.h"

#include <optional>

namespace mlir::zulk {

/// The discardable attribute through which the lowering numbers the blocks
/// of a region it flattens into one block (a missing one reads as 0).
inline constexpr llvm::StringLiteral kExecBlockAttrName = "exec.block";

/// The entry region of a function.
inline constexpr llvm::StringLiteral kDefaultEntrypoint = "default_entrypoint";

/// The `zulk.symbol` that `name` names in the nearest `builtin.module`
/// around `user`, looked up through `tables`; null when there is no module or
/// the name names no symbol op of that kind.
SymbolOp lookupProgramSymbol(Operation *user, FlatSymbolRefAttr name,
                             SymbolTableCollection &tables);

/// The base name under which the program writer groups `function`: its
/// symbol's name without a companion prefix ("#", "~", "!"; "$" with an
/// "_<digits>arg" suffix dropped). A name without a prefix is its own base
/// name only when its symbol carries `exec.lumora_model`; otherwise, and
/// for an empty name, there is none. The result views the context's
/// uniqued name.
std::optional<llvm::StringRef> getFunctionBaseName(FunctionOp function);

} // namespace mlir::zulk

#endif // TARSEL_COMPILER_DIALECTS_ZULK_ZULKSERVICES_H
