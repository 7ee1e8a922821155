//===- ExecEnums.td - enumerations of the execution dialect ---------------===//
//
// Kept apart from the attribute and type definitions, which include other
// dialects' files: the enumeration generator emits every enumeration it
// sees.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_ENUMS_TD
#define TARSEL_EXEC_ENUMS_TD

include "mlir/IR/EnumAttr.td"

// How a function hands back its results. Only stored, printed and read: no
// part of the compiler acts on it.
def Exec_CallingConventions : I64EnumAttr<"CallingConventions", "", [
    I64EnumAttrCase<"alloc_return", 0>,
    I64EnumAttrCase<"copy_return", 1>]> {
  let cppNamespace = "::mlir::QUIB::Compiler::Exec";
  let genSpecializedAttr = 0;
}

#endif // TARSEL_EXEC_ENUMS_TD
