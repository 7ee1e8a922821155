//===- SoftmaxOps.td - softmax --------------------------------------------===//
//
// `tarsel.softmax` normalizes a tensor along the dimension its 0-D `axis`
// operand names: exp(x) over the sum of exp(x) along that dimension. The op
// never reads the axis itself; its decomposition hands it to the sum. Its
// result type is the input's, unchanged.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_SOFTMAX_OPS_TD
#define TARSEL_SOFTMAX_OPS_TD

include "TarselOpBase.td"

def Tarsel_SoftmaxOp
    : Tarsel_Op<"softmax", [Pure, Tarsel_DecomposableOpInterface,
                            Tarsel_ResultElementTypeMatchesInput<0, 0>,
                            Tarsel_OwnTypeInference]> {
  let summary = "exponentials normalized along one dimension";
  let arguments = (ins Tarsel_FloatF8RankedTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor0D>:$axis);
  let results = (outs Tarsel_FloatF8RankedTensor:$result);
  let assemblyFormat = [{
    $input `,` $axis `:` `(` type($input) `,` type($axis) `)` `->`
    type($result) attr-dict
  }];
  let extraClassDefinition =
      !strconcat(Tarsel_FirstOperandTypeInference<2>.definition,
                 Tarsel_RefinementReportingAs<"softmax">.definition);
}

#endif // TARSEL_SOFTMAX_OPS_TD
