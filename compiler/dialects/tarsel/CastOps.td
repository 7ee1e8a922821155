//===- CastOps.td - the element-type conversion op ------------------------===//
//
// `tarsel.cast`: converts a tensor to another element type, keeping its
// shape. Its hand-written semantics (shape inference, fold) are in
// CastOps.cpp, with the rule that tells which cast chains are exact.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_CAST_OPS_TD
#define TARSEL_CAST_OPS_TD

include "TarselOpBase.td"

// The result type is always given; only its shape is inferred.
def Tarsel_CastOp
    : Tarsel_Op<"cast", [Pure,
                         DeclareOpInterfaceMethods<InferShapedTypeOpInterface,
                                                   ["inferReturnTypeComponents"]>,
                         Tarsel_ComplexDecompositionOpInterface,
                         Tarsel_ResultShapeMatchesInput<0, 0>]> {
  let summary = "each element converted to another element type";
  let arguments = (ins Tarsel_AnyTensor:$input);
  let results = (outs Tarsel_AnyTensor:$output);
  let assemblyFormat = "$input `:` type($input) `to` type($output) attr-dict";
  let hasFolder = 1;
  let hasCanonicalizer = 1;
}

#endif // TARSEL_CAST_OPS_TD
