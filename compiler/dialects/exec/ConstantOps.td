//===- ConstantOps.td - global constants and undefined values -------------===//
//
// `exec.const` declares a named, typed constant at the top of the module,
// which `exec.alloc_const` names; `exec.undef` is a value of its type whose
// contents nothing has written yet.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_CONSTANT_OPS_TD
#define TARSEL_EXEC_CONSTANT_OPS_TD

include "ExecOpBase.td"

def Exec_ConstOp : Exec_Op<"const", [
    HasParent<"::mlir::ModuleOp">, Pure, Symbol]> {
  let summary = "a global constant";
  let arguments = (ins SymbolNameAttr:$sym_name, TypedAttrInterface:$value,
                       OptionalAttr<I64Attr>:$alignment);
  let builders = [
    // The form the lowering declares constants with: no alignment.
    OpBuilder<(ins "::llvm::StringRef":$sym_name, "::mlir::TypedAttr":$value), [{
      build($_builder, $_state, sym_name, value, ::mlir::IntegerAttr());
    }]>,
  ];
  let assemblyFormat = "$sym_name $value attr-dict";
}

def Exec_UndefOp : Exec_Op<"undef", [
    Pure, Exec_ConditionallyInferenceInvariantOpInterface]> {
  let summary = "a value whose contents are not defined";
  let results = (outs EXEC_AnyValueOrMetaType:$result);
  let assemblyFormat = "attr-dict `:` type($result)";
  let hasCanonicalizer = 1;
}

#endif // TARSEL_EXEC_CONSTANT_OPS_TD
