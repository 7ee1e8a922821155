//===- BroadcastOps.td - broadcast ops and get_shape ----------------------===//
//
// `tarsel.broadcast_in_dims`, `tarsel.broadcast_to` and
// `tarsel.broadcast_shapes`, which broadcast tensors and shape vectors, and
// `tarsel.get_shape`, which makes a tensor's shape a vector. Shape vectors
// are 1-D tensors of ui16 or ui32. Hand-written semantics are in
// BroadcastOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_BROADCAST_OPS_TD
#define TARSEL_BROADCAST_OPS_TD

include "TarselOpBase.td"

defvar Tarsel_ShapeVector = Tarsel_AsRankedTensor<Tarsel_UInt16Or32Tensor1D>;

// Broadcasts `input` to a result of its rank: axis axes[i] takes the size
// dim_sizes[i].
def Tarsel_BroadcastInDimsOp
    : Tarsel_Op<"broadcast_in_dims", [Pure, Tarsel_KernelTypeInference,
                                      Tarsel_OwnTypeInference,
                                      Tarsel_ResultElementTypeMatchesInput<0, 0>,
                                      Tarsel_ResultRankMatchesInput<0, 0>]> {
  let summary = "a tensor broadcast along listed axes to listed sizes";
  let arguments = (ins Tarsel_AnyTensor:$input, Tarsel_ShapeVector:$dim_sizes,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor1D>:$axes);
  let results = (outs Tarsel_AnyTensor:$result);
  let assemblyFormat = [{
    $input `,` $dim_sizes `,` $axes `:` `(` type($input) `,` type($dim_sizes)
    `,` type($axes) `)` `->` type($result) attr-dict
  }];
  let extraClassDefinition =
      Tarsel_RefinementReportingAs<"broadcast_in_dims">.definition;
  let hasVerifier = 1;
  let hasFolder = 1;
}

// The broadcast of two shape vectors; its result type is always given.
def Tarsel_BroadcastShapesOp
    : Tarsel_Op<"broadcast_shapes", [Pure, Tarsel_KernelTypeInference]> {
  let summary = "the broadcast of two shape vectors";
  let arguments = (ins Tarsel_ShapeVector:$lhs, Tarsel_ShapeVector:$rhs);
  let results = (outs Tarsel_ShapeVector:$result);
  let assemblyFormat = [{
    $lhs `,` $rhs `:` `(` type($lhs) `,` type($rhs) `)` `->` type($result)
    attr-dict
  }];
  let hasFolder = 1;
}

// Broadcasts `input` to the shape vector `shape`. The result's element type
// is not tied to the input's.
def Tarsel_BroadcastToOp
    : Tarsel_Op<"broadcast_to", [Pure, Tarsel_OwnTypeInference]> {
  let summary = "a tensor broadcast to a shape vector";
  let arguments = (ins Tarsel_AnyTensor:$input, Tarsel_ShapeVector:$shape);
  let results = (outs Tarsel_AnyTensor:$result);
  let assemblyFormat = [{
    $input `,` $shape `:` `(` type($input) `,` type($shape) `)` `->`
    type($result) attr-dict
  }];
  let hasFolder = 1;
  let hasCanonicalizer = 1;
}

// The result type must be exactly the inferred tensor<rank x ui32>.
def Tarsel_GetShapeOp
    : Tarsel_ArrowFormOp<"get_shape", Tarsel_AnyTensor, Tarsel_ShapeVector,
                         [Pure, Tarsel_OwnInferenceExactRefinement],
                         /*outputName=*/1> {
  let summary = "the shape of a tensor as a vector";
  let hasFolder = 1;
}

#endif // TARSEL_BROADCAST_OPS_TD
