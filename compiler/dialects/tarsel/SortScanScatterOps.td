//===- SortScanScatterOps.td - sorting, scans and scatters ----------------===//
//
// Ops that order, accumulate or overwrite elements along an axis or at
// indexed positions: `tarsel.argsort` and `tarsel.sort`, the cumulative
// `tarsel.scan`, and the scatters `tarsel.scatter_along_axis` (combined by a
// scatter mode) and `tarsel.scatter_nd` (combined by its `update_fn`
// region). Hand-written semantics are in SortScanScatterOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_SORT_SCAN_SCATTER_OPS_TD
#define TARSEL_SORT_SCAN_SCATTER_OPS_TD

include "TarselOpBase.td"

//===----------------------------------------------------------------------===//
// Sorting
//===----------------------------------------------------------------------===//

// The positions that order `input` along `axis`; declared result types must
// equal the inferred one.
def Tarsel_ArgSortOp
    : Tarsel_Op<"argsort", [Pure, Tarsel_OwnInferenceExactRefinement,
                            Tarsel_ResultShapeMatchesInput<0, 0>]> {
  let summary = "the positions that sort a tensor along an axis";
  let arguments = (ins Tarsel_NumericTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor0D>:$axis,
                       Tarsel_AsRankedTensor<Tarsel_BoolTensor0D>:$descending,
                       Tarsel_AsRankedTensor<Tarsel_BoolTensor0D>:$flag);
  let results = (outs Tarsel_IndexTensor:$result);
  let assemblyFormat = [{
    $input `,` $axis `,` $descending `,` $flag `:` `(` type($input) `,`
    type($axis) `,` type($descending) `,` type($flag) `)` `->` type($result)
    attr-dict
  }];
}

def Tarsel_SortOp
    : Tarsel_Op<"sort", [Pure, Tarsel_DecomposableOpInterface,
                         Tarsel_ResultElementTypeMatchesInput<0, 0>,
                         Tarsel_ResultShapeMatchesInput<0, 0>]> {
  let summary = "a tensor sorted along a dimension";
  let arguments = (ins Tarsel_NumericTensor:$input, Tarsel_IndexTensor0D:$dim,
                       Tarsel_BoolTensor0D:$descending, Tarsel_BoolTensor0D:$flag);
  let results = (outs Tarsel_NumericTensor:$result);
  let assemblyFormat =
      "operands attr-dict-with-keyword `:` functional-type(operands, results)";
  let hasVerifier = 1;
}

//===----------------------------------------------------------------------===//
// Scan
//===----------------------------------------------------------------------===//

// Not pure: the op declares no effects, so none are assumed absent.
def Tarsel_ScanOp
    : Tarsel_Op<"scan", [Tarsel_OwnTypeInference,
                         Tarsel_ResultShapeMatchesInput<0, 0>,
                         Tarsel_ResultElementTypeMatchesInput<0, 0>]> {
  let summary = "the running sum, product, minimum or maximum along an axis";
  let arguments = (ins Tarsel_NumericTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_UInt16Or32Tensor0D>:$axis,
                       Tarsel_AsRankedTensor<Tarsel_BoolTensor0D>:$flag,
                       Tarsel_ScanOpCombiner:$scan_op);
  let results = (outs Tarsel_NumericTensor:$result);
  let assemblyFormat = [{
    $input `,` $axis `,` $flag `combiner` `=` `<` $scan_op `>` `:`
    `(` type($input) `,` type($axis) `,` type($flag) `)` `->` type($result)
    attr-dict
  }];
  let extraClassDefinition = Tarsel_InferredTypeRefinement;
  let hasVerifier = 1;
}

//===----------------------------------------------------------------------===//
// Scatters
//===----------------------------------------------------------------------===//

def Tarsel_ScatterAlongAxisOp
    : Tarsel_Op<"scatter_along_axis", [Pure, Tarsel_KernelTypeInference,
          Tarsel_OperandsHaveSameShape<[1, 2]>,
          Tarsel_ResultRankMatchesInput<0, 1>,
          Tarsel_ResultShapeMatchesInput<0, 0>,
          Tarsel_ResultElementTypeMatchesInput<0, 0>]> {
  let summary = "a tensor with updates written along an axis";
  let arguments = (ins Tarsel_AnyTensor:$input, Tarsel_IndexTensor:$indices,
                       Tarsel_AnyTensor:$updates,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor0D>:$axis,
                       DefaultValuedAttr<ScatterModeAttr,
                                         "::mlir::tarsel::ScatterMode::update">:$scatter_mode);
  let results = (outs Tarsel_AnyTensor:$result);
  let assemblyFormat = [{
    $input `,` $indices `,` $updates `,` $axis
    (`scatter_mode` `=` $scatter_mode^)? `:`
    `(` type($input) `,` type($indices) `,` type($updates) `,` type($axis) `)`
    `->` type($result) attr-dict
  }];
  let hasVerifier = 1;
}

// The update function takes the value in `input` and the one from `updates`
// (two ranked tensors of the input's element type) and yields the value
// written; its verifier checks it.
def Tarsel_ScatterNdOp
    : Tarsel_Op<"scatter_nd", [Pure, SingleBlockImplicitTerminator<"YieldOp">,
          Tarsel_KernelTypeInference,
          Tarsel_ResultElementTypeMatchesInput<0, 0>,
          Tarsel_ResultElementTypeMatchesInput<0, 2>,
          Tarsel_ResultShapeMatchesInput<0, 0>]> {
  let summary = "a tensor with slices written at index tuples";
  let arguments = (ins Tarsel_AnyTensor:$input, Tarsel_IndexTensor:$indices,
                       Tarsel_AnyTensor:$updates);
  let results = (outs Tarsel_AnyTensor:$result);
  let regions = (region SizedRegion<1>:$update_fn);
  let assemblyFormat = [{
    $input `with` $updates `at` $indices $update_fn `:`
    `(` type($input) `,` type($updates) `,` type($indices) `)` `to`
    type($result) attr-dict
  }];
  let hasVerifier = 1;
}

#endif // TARSEL_SORT_SCAN_SCATTER_OPS_TD
