//===- DebugInfoDialect.h - the debug-info dialect --------------*- C++ -*-===//
//
// The debug-info dialect `debuginfo`: its flag sets and kinds, the metadata
// and scope interfaces, its attributes (files, compile units, metadata
// entries, subprograms, local variables, the two locations, bounds), its
// four DWARF-style types and the `record` and `value` ops.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFODIALECT_H
#define TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFODIALECT_H

#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/IR/BuiltinAttributeInterfaces.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Dialect.h"
#include "mlir/IR/DialectImplementation.h"
#include "mlir/IR/Location.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"

#include <string>
#include <string_view>

namespace mlir::QUIB::DebugInfo {

/// The category of the dialect's four types (unresolved, basic, derived,
/// composite): the kind of a derived or composite type's base type.
class DIType : public Type {
public:
  using Type::Type;

  /// Every type of the dialect is one of the four, so each converts.
  template <typename TypeT>
    requires(std::string_view(TypeT::dialectName.data(), TypeT::dialectName.size()) ==
             "debuginfo")
  DIType(TypeT type) : Type(type) {}

  static bool classof(Type type);
};

} // namespace mlir::QUIB::DebugInfo

#include "compiler/dialects/debuginfo/DebugInfoDialect.h.inc"
#include "compiler/dialects/debuginfo/DebugInfoEnums.h.inc"

#include "compiler/dialects/debuginfo/DebugInfoAttrInterfaces.h.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/debuginfo/DebugInfoAttrs.h.inc"

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/debuginfo/DebugInfoTypes.h.inc"

#define GET_OP_CLASSES
#include "compiler/dialects/debuginfo/DebugInfoOps.h.inc"

#include "compiler/dialects/debuginfo/DebugInfoSyntax.h"

#endif // TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFODIALECT_H
