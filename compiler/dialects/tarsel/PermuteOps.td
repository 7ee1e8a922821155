//===- PermuteOps.td - reverse, tile and transpose ------------------------===//
//
// Ops that move a tensor's elements without changing them: `tarsel.reverse`
// flips dimensions, `tarsel.tile` repeats the tensor along its trailing
// dimensions and `tarsel.transpose` permutes its dimensions. Axes, repeat
// counts and the permutation are tensor operands, read when they are
// constants. Hand-written semantics are in PermuteOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_PERMUTE_OPS_TD
#define TARSEL_PERMUTE_OPS_TD

include "TarselOpBase.td"

// `input` reversed along each of `dimensions`.
def Tarsel_ReverseOp
    : Tarsel_Op<"reverse", [Pure, Tarsel_ResultShapeMatchesInput<0, 0>,
                            Tarsel_ResultElementTypeMatchesInput<0, 0>,
                            Tarsel_OwnTypeInference]> {
  let summary = "a tensor reversed along some dimensions";
  let arguments = (ins Tarsel_AnyTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor1D>:$dimensions);
  let results = (outs Tarsel_AnyTensor:$result);
  let assemblyFormat = [{
    $input `,` $dimensions `:` `(` type($input) `,` type($dimensions) `)` `->`
    type($result) attr-dict
  }];
  let extraClassDefinition =
      !strconcat(Tarsel_FirstOperandTypeInference<2>.definition,
                 Tarsel_InferredTypeRefinement);
  let hasVerifier = 1;
}

// `input` repeated along its trailing dimensions, `dims` times each.
def Tarsel_TileOp
    : Tarsel_Op<"tile", [Pure, Tarsel_DecomposableOpInterface,
                         Tarsel_OwnTypeInference]> {
  let summary = "a tensor repeated along its trailing dimensions";
  let arguments = (ins Tarsel_NumericComplexBoolTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_UInt16Or32Tensor1D>:$dims);
  let results = (outs Tarsel_NumericComplexBoolTensor:$result);
  let assemblyFormat = [{
    $input `,` $dims `:` `(` type($input) `,` type($dims) `)` `->`
    type($result) attr-dict
  }];
  let extraClassDefinition = Tarsel_RefinementReportingAs<"tile">.definition;
  let hasVerifier = 1;
  let hasFolder = 1;
}

// Result dimension i is input dimension `permutation`[i].
def Tarsel_TransposeOp
    : Tarsel_Op<"transpose", [Pure, Tarsel_ResultElementTypeMatchesInput<0, 0>,
                              Tarsel_ResultRankMatchesInput<0, 0>,
                              Tarsel_OwnTypeInference]> {
  let summary = "a tensor with its dimensions permuted";
  let arguments = (ins Tarsel_AnyTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_UInt16Or32Tensor1D>:$permutation);
  let results = (outs Tarsel_AnyTensor:$result);
  let assemblyFormat = [{
    $input `,` $permutation `:` `(` type($input) `,` type($permutation) `)`
    `->` type($result) attr-dict
  }];
  // Derives the result type without failing: from a constant permutation
  // when it is valid, else the input's rank with every size dynamic.
  let builders = [OpBuilder<(ins "::mlir::Value":$input,
                                 "::mlir::Value":$permutation)>];
  let extraClassDefinition = Tarsel_RefinementReportingAs<"transpose">.definition;
  let hasVerifier = 1;
  let hasFolder = 1;
  let hasCanonicalizer = 1;
}

#endif // TARSEL_PERMUTE_OPS_TD
