//===- ConstantOps.td - the constant op -----------------------------------===//
//
// `tarsel.constant`: a typed attribute as a value. Its hand-written
// semantics (inference, fold, structural hashing) and the dialect's constant
// materialization are in ConstantOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_CONSTANT_OPS_TD
#define TARSEL_CONSTANT_OPS_TD

include "TarselOpBase.td"
include "mlir/IR/BuiltinAttributeInterfaces.td"

// The result type is the value's type; a declared type must equal it.
def Tarsel_ConstantOp
    : Tarsel_Op<"constant", [ConstantLike, Pure,
                             DeclareOpInterfaceMethods<Tarsel_HashableOpInterface>,
                             Tarsel_OwnInferenceExactRefinement]> {
  let summary = "a typed attribute as a value";
  let arguments = (ins TypedAttrInterface:$value);
  let results = (outs AnyType:$output);
  let builders = [
    OpBuilder<(ins "::mlir::TypedAttr":$value), [{
      build($_builder, $_state, value.getType(), value);
    }]>,
  ];
  let assemblyFormat = "$value attr-dict";
  let hasFolder = 1;
}

#endif // TARSEL_CONSTANT_OPS_TD
