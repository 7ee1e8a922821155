//===- ShapeOps.td - concat, expand_dims and reshape ----------------------===//
//
// Ops that give a tensor's elements a new shape: `tarsel.concat` joins
// tensors along an axis, `tarsel.expand_dims` inserts unit dimensions and
// `tarsel.reshape` takes the sizes of a shape vector. Axes and shapes are
// tensor operands, read when they are constants. Hand-written semantics are
// in ShapeOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_SHAPE_OPS_TD
#define TARSEL_SHAPE_OPS_TD

include "TarselOpBase.td"

// Joins `inputs` along the scalar `axis`; a rank-0 input counts as shape [1].
// With a constant axis the declared type must equal the inferred one.
def Tarsel_ConcatOp
    : Tarsel_Op<"concat", [Pure, Tarsel_OwnTypeInference,
                           Tarsel_AtLeastTwoOperands]> {
  let summary = "tensors joined along an axis";
  let arguments = (ins Tarsel_AsRankedTensor<Tarsel_IndexTensor0D>:$axis,
                       Variadic<Tarsel_AnyTensor>:$inputs);
  let results = (outs Tarsel_AnyTensor:$output);
  let assemblyFormat = [{
    $axis `,` $inputs `:` `(` type($axis) `,` type($inputs) `)` `->`
    type($output) attr-dict
  }];
  let hasFolder = 1;
  let hasCanonicalizer = 1;
}

// Inserts a unit dimension at each of `axes`, counted in the result's rank.
def Tarsel_ExpandDimsOp
    : Tarsel_Op<"expand_dims", [Pure, Tarsel_OwnTypeInference,
                                Tarsel_ResultElementTypeMatchesInput<0, 0>]> {
  let summary = "a tensor with unit dimensions inserted";
  let arguments = (ins Tarsel_AnyTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor1D>:$axes);
  let results = (outs Tarsel_AnyTensor:$output);
  let assemblyFormat = [{
    $input `,` $axes `:` `(` type($input) `,` type($axes) `)` `to`
    type($output) attr-dict
  }];
  let extraClassDefinition = Tarsel_RefinementReportingAs<"expandDims">.definition;
  let hasFolder = 1;
  let hasCanonicalizer = 1;
}

// The elements of `input` in the shape `new_shape` holds: signed entries
// may hold one -1 for a size deduced from the element count.
def Tarsel_ReshapeOp
    : Tarsel_Op<"reshape", [Pure, Tarsel_OwnTypeInference,
                            Tarsel_ResultElementTypeMatchesInput<0, 0>]> {
  let summary = "a tensor's elements in a new shape";
  let arguments = (ins Tarsel_AnyTensor:$input,
                       Tarsel_IndexOrUInt16Or32Tensor1D:$new_shape);
  let results = (outs Tarsel_AnyTensor:$result);
  let assemblyFormat = [{
    $input `,` $new_shape `:` `(` type($input) `,` type($new_shape) `)` `->`
    type($result) attr-dict
  }];
  let hasVerifier = 1;
  let hasFolder = 1;
  let hasCanonicalizer = 1;
}

#endif // TARSEL_SHAPE_OPS_TD
