//===- SliceOps.td - shrink_dims, slice, slice_update and split -----------===//
//
// Ops that cut tensors apart or write into parts of them. Axes, positions,
// sizes and the split dimension are tensor operands, read when they are
// constants; without constant values the inferred sizes are dynamic.
// Hand-written semantics are in SliceOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_SLICE_OPS_TD
#define TARSEL_SLICE_OPS_TD

include "TarselOpBase.td"

// The element-type predicate of an op with a variable number of results: it
// compares result 0 when there is one.
def Tarsel_FirstResultElementTypeMatchesInput
    : PredOpTrait<"Result 0 element type must match element type of operand 0.",
                  CPred<"$_op.getNumResults() == 0 || "
                        "::mlir::getElementTypeOrSelf($_op.getResult(0)) == "
                        "::mlir::getElementTypeOrSelf($_op.getOperand(0))">>;

// Removes the unit dimensions named by `axes`.
def Tarsel_ShrinkDimsOp
    : Tarsel_Op<"shrink_dims", [Pure, Tarsel_ResultElementTypeMatchesInput<0, 0>,
                                Tarsel_OwnTypeInference]> {
  let summary = "a tensor with unit dimensions removed";
  let arguments = (ins Tarsel_AnyTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor1D>:$axes);
  let results = (outs Tarsel_AnyTensor:$result);
  let assemblyFormat = [{
    $input `,` $axes `:` `(` type($input) `,` type($axes) `)` `to`
    type($result) attr-dict
  }];
  let extraClassDefinition = Tarsel_RefinementReportingAs<"shrinkDims">.definition;
  let hasVerifier = 1;
  let hasFolder = 1;
  let hasCanonicalizer = 1;
}

// The strided sub-tensor from `start` towards `end`, one value per dimension.
def Tarsel_SliceOp
    : Tarsel_Op<"slice", [Pure, Tarsel_ResultRankMatchesInput<0, 0>,
                          Tarsel_ResultElementTypeMatchesInput<0, 0>,
                          Tarsel_KernelTypeInference, Tarsel_OwnTypeInference]> {
  let summary = "a strided sub-tensor";
  let arguments = (ins Tarsel_AnyTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor1D>:$start,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor1D>:$end,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor1D>:$strides);
  let results = (outs Tarsel_AnyTensor:$result);
  let assemblyFormat = [{
    $input `,` $start `,` $end `,` $strides `:` `(` type($input) `,`
    type($start) `,` type($end) `,` type($strides) `)` `->` type($result)
    attr-dict
  }];
  let extraClassDefinition = Tarsel_RefinementReportingAs<"slice">.definition;
  let hasFolder = 1;
}

// `input` with `update` written into its strided region.
def Tarsel_SliceUpdateOp
    : Tarsel_Op<"slice_update", [Pure, Tarsel_ResultElementTypeMatchesInput<0, 0>,
                                 Tarsel_ResultElementTypeMatchesInput<0, 4>,
                                 Tarsel_ResultShapeMatchesInput<0, 0>,
                                 Tarsel_OperandsHaveSameShape<[1, 2, 3]>,
                                 Tarsel_ResultRankMatchesInput<0, 4>,
                                 Tarsel_OwnTypeInference]> {
  let summary = "a tensor with a strided region replaced";
  let arguments = (ins Tarsel_AnyTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor1D>:$start,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor1D>:$end,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor1D>:$strides,
                       Tarsel_AnyTensor:$update);
  let results = (outs Tarsel_AnyTensor:$result);
  let assemblyFormat = [{
    $input `with` $update `at` ` ` `(` $start `,` $end `,` $strides `)` `:` `(`
    type($input) `,` type($update) `,` type($start) `,` type($end) `,`
    type($strides) `)` `to` type($result) attr-dict
  }];
  let extraClassDefinition =
      !strconcat(Tarsel_FirstOperandTypeInference<5>.definition,
                 Tarsel_InferredTypeRefinement);
  let hasVerifier = 1;
  let hasFolder = 1;
}

// `input` cut along `dim` into pieces of one size or into listed sections.
def Tarsel_SplitOp
    : Tarsel_Op<"split", [Pure, Tarsel_FirstResultElementTypeMatchesInput,
                          Tarsel_OwnTypeInference]> {
  let summary = "a tensor cut into pieces along one dimension";
  let arguments = (ins Tarsel_AnyTensor:$input,
                       Tarsel_UInt16Or32Tensor0DOr1D:$split_size_or_sections,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor0D>:$dim);
  let results = (outs Variadic<Tarsel_AsAnyType<Tarsel_AnyTensor>>:$results);
  let assemblyFormat = [{
    $input `,` $split_size_or_sections `,` $dim `:` `(` type($input) `,`
    type($split_size_or_sections) `,` type($dim) `)` `->` `(` type($results)
    `)` attr-dict
  }];
  let extraClassDefinition = Tarsel_InferredTypeRefinement;
  let hasFolder = 1;
  let hasCanonicalizer = 1;
}

#endif // TARSEL_SLICE_OPS_TD
