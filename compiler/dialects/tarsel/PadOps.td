//===- PadOps.td - padding -------------------------------------------------===//
//
// `tarsel.pad` adds elements before and after each dimension: the amounts are
// a vector of two values per dimension, the fill value a scalar tensor, and
// the mode the op's one property. Hand-written semantics are in PadOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_PAD_OPS_TD
#define TARSEL_PAD_OPS_TD

include "TarselOpBase.td"

// The padding mode of `tarsel.pad`, described for the op's messages.
def Tarsel_PadModeProperty : ConfinedAttr<PaddingModeAttr, []> {
  let summary = "Tarsel Pad Op's padding mode to use: 'circular' | 'constant' | "
                "'reflect' | 'replicate' | 'symmetric'";
}

def Tarsel_PadOp
    : Tarsel_Op<"pad", [Pure, Tarsel_OwnTypeInference,
                        Tarsel_ResultRankMatchesInput<0, 0>,
                        Tarsel_ResultElementTypeMatchesInput<0, 0>,
                        Tarsel_ResultElementTypeMatchesInput<0, 2>]> {
  let summary = "a tensor padded before and after each dimension";
  let arguments = (ins Tarsel_NumericComplexBoolTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_UInt16Or32Tensor1D>:$padding,
                       Tarsel_AsRankedTensor<Tarsel_NumericComplexBoolTensor0D>:$padding_value,
                       Tarsel_PadModeProperty:$padding_mode);
  let results = (outs Tarsel_NumericComplexBoolTensor:$output);
  let assemblyFormat = [{
    $input `,` $padding `,` $padding_value `mode` `=` $padding_mode `:` `(`
    type($input) `,` type($padding) `,` type($padding_value) `)` `->`
    type($output) attr-dict
  }];
  let extraClassDefinition = Tarsel_InferredTypeRefinement;
  let hasVerifier = 1;
  let hasFolder = 1;
}

#endif // TARSEL_PAD_OPS_TD
