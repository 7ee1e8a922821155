//===- SequenceOps.td - non_zero and range --------------------------------===//
//
// Ops whose result length depends on data: `tarsel.non_zero` lists the
// coordinates of the non-zero elements, `tarsel.range` counts from `start`
// towards `end` in steps of `delta`. Hand-written semantics are in
// SequenceOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_SEQUENCE_OPS_TD
#define TARSEL_SEQUENCE_OPS_TD

include "TarselOpBase.td"

// One row per non-zero element of `input`, one column per dimension.
def Tarsel_NonZeroOp
    : Tarsel_Op<"non_zero", [Pure, Tarsel_OwnTypeInference]> {
  let summary = "coordinates of the non-zero elements";
  let arguments = (ins Tarsel_NumericBoolTensor:$input);
  let results = (outs Tarsel_AsRankedTensor<Tarsel_IndexTensor2D>:$output);
  let assemblyFormat = "$input `:` type($input) `->` type($output) attr-dict";
  let extraClassDefinition = Tarsel_RefinementReportingAs<"non_zero">.definition;
  let hasVerifier = 1;
}

// The values start, start + delta, ... before `end`.
def Tarsel_RangeOp
    : Tarsel_Op<"range", [Pure, Tarsel_OperandsHaveSameElementType<[0, 1, 2]>,
                          Tarsel_ResultElementTypeMatchesInput<0, 0>,
                          Tarsel_OwnTypeInference]> {
  let summary = "evenly spaced values";
  let arguments = (ins Tarsel_AsRankedTensor<Tarsel_FloatIntTensor0D>:$start,
                       Tarsel_AsRankedTensor<Tarsel_FloatIntTensor0D>:$end,
                       Tarsel_AsRankedTensor<Tarsel_FloatIntTensor0D>:$delta);
  let results = (outs Tarsel_AsRankedTensor<Tarsel_FloatIntTensor1D>:$output);
  let assemblyFormat = [{
    $start `,` $end `,` $delta `:` `(` type($start) `,` type($end) `,`
    type($delta) `)` `->` type($output) attr-dict
  }];
  let extraClassDefinition = Tarsel_RefinementReportingAs<"range">.definition;
}

#endif // TARSEL_SEQUENCE_OPS_TD
