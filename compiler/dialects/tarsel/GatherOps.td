//===- GatherOps.td - gather_along_axis and gather_nd ---------------------===//
//
// Ops that read elements of a tensor at positions an index tensor holds.
// Hand-written semantics are in GatherOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_GATHER_OPS_TD
#define TARSEL_GATHER_OPS_TD

include "TarselOpBase.td"

// The elements of `input` along `axis` at the positions `indices` holds; the
// other dimensions of `indices` match the input's.
def Tarsel_GatherAlongAxisOp
    : Tarsel_Op<"gather_along_axis", [Pure, Tarsel_ResultShapeMatchesInput<0, 1>,
                                      Tarsel_ResultElementTypeMatchesInput<0, 0>,
                                      Tarsel_OwnTypeInference]> {
  let summary = "elements gathered along one axis";
  let arguments = (ins Tarsel_AnyTensor:$input, Tarsel_IndexTensor:$indices,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor0D>:$axis);
  let results = (outs Tarsel_AnyTensor:$output);
  let assemblyFormat = [{
    $input `at` $indices `along` $axis `:` `(` type($input) `,` type($indices)
    `,` type($axis) `)` `to` type($output) attr-dict
  }];
  let extraClassDefinition = Tarsel_RefinementKeepingTypesOnFailure;
  let hasVerifier = 1;
}

// The slices of `input` addressed by the innermost dimension of `indices`.
def Tarsel_GatherNdOp
    : Tarsel_Op<"gather_nd", [Pure, Tarsel_ResultElementTypeMatchesInput<0, 0>,
                              Tarsel_OwnTypeInference]> {
  let summary = "slices gathered by leading-dimension coordinates";
  let arguments = (ins Tarsel_AnyTensor:$input, Tarsel_IndexTensor:$indices);
  let results = (outs Tarsel_AnyTensor:$output);
  let assemblyFormat = [{
    $input `at` $indices `:` `(` type($input) `,` type($indices) `)` `to`
    type($output) attr-dict
  }];
  let extraClassDefinition = Tarsel_RefinementKeepingTypesOnFailure;
  let hasVerifier = 1;
}

#endif // TARSEL_GATHER_OPS_TD
