//===- ReductionOps.td - reductions and index reductions ------------------===//
//
// Ops that reduce a tensor along axes and keep each reduced dimension with
// extent 1: the Boolean reductions `tarsel.all` and `tarsel.any`, the fixed
// rule reductions `tarsel.reduce_<rule>` and
// `tarsel.decomposable.reduce_l2_norm`, the region reduction `tarsel.reduce`,
// and the index reductions `tarsel.argmax` and `tarsel.reduce_index`. Axes
// are tensor operands, read when a constant produces them. Hand-written
// semantics are in ReductionOps.cpp, the shared axis rules in
// AxisOperands.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_REDUCTION_OPS_TD
#define TARSEL_REDUCTION_OPS_TD

include "TarselOpBase.td"

//===----------------------------------------------------------------------===//
// Family classes
//===----------------------------------------------------------------------===//

// Operand 1 holds no more axes than operand 0 has dimensions (a dynamic
// number of axes passes).
def Tarsel_AxesFitInputRank
    : PredOpTrait<"axes tensor size must be less than or equal to the input rank",
                  CPred<"::mlir::tarsel::axesFitInputRank(&$_op)">>;

// `inferReturnTypes` of a reduction over operands 0 (input) and 1 (axes)
// with `count` operands in all.
class Tarsel_ReductionInference<int count> {
  code definition = !strconcat([{
    ::llvm::LogicalResult $cppClass::inferReturnTypes(
        ::mlir::MLIRContext *, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
        ::mlir::OpaqueProperties, ::mlir::RegionRange,
        ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
      return ::mlir::tarsel::inferReductionReturnTypes(
          location, operands, }], !cast<string>(count), [{, inferredReturnTypes);
    }

    ::llvm::LogicalResult $cppClass::canonicalize($cppClass op,
                                                  ::mlir::PatternRewriter &rewriter) {
      return ::mlir::tarsel::canonicalizeNegativeReductionAxes(
          op, op->getOperand(0).getType(), 1, rewriter);
    }
  }], Tarsel_InferredTypeRefinement);
}

// The functional-type form over (input, axes).
class Tarsel_AxesReductionOp<string mnemonic, TypeConstraint inputType,
                             TypeConstraint axesType, list<Trait> traits>
    : Tarsel_Op<mnemonic, !listconcat([Pure, Tarsel_DecomposableOpInterface,
                                       Tarsel_OwnTypeInference], traits)> {
  let arguments = (ins inputType:$input, axesType:$axes);
  let results = (outs inputType:$result);
  let assemblyFormat =
      "operands attr-dict-with-keyword `:` functional-type(operands, results)";
  let extraClassDefinition = Tarsel_ReductionInference<2>.definition;
  let hasCanonicalizeMethod = 1;
}

// A fixed-rule reduction: the result has the input's element type and rank.
class Tarsel_RuleReductionOp<string mnemonic, TypeConstraint type>
    : Tarsel_AxesReductionOp<mnemonic, type, Tarsel_IndexTensor1D,
                             [Tarsel_ResultElementTypeMatchesInput<0, 0>,
                              Tarsel_ResultRankMatchesInput<0, 0>,
                              Tarsel_AxesFitInputRank]>;

// A Boolean reduction; its axes are checked by its verifier.
class Tarsel_BoolReductionOp<string mnemonic>
    : Tarsel_AxesReductionOp<mnemonic, Tarsel_BoolTensor, Tarsel_IndexTensor1D, []> {
  let hasVerifier = 1;
}

// The combiner region: one block, ended by `tarsel.yield`.
defvar Tarsel_CombinerRegionTraits = [Pure, IsolatedFromAbove,
                                      SingleBlockImplicitTerminator<"YieldOp">];

//===----------------------------------------------------------------------===//
// Boolean reductions
//===----------------------------------------------------------------------===//

def Tarsel_AllOp : Tarsel_BoolReductionOp<"all"> {
  let summary = "true where every element along the axes is true";
}

def Tarsel_AnyOp : Tarsel_BoolReductionOp<"any"> {
  let summary = "true where some element along the axes is true";
}

//===----------------------------------------------------------------------===//
// Index reductions
//===----------------------------------------------------------------------===//

def Tarsel_ArgmaxOp
    : Tarsel_Op<"argmax", [Pure, Tarsel_DecomposableOpInterface,
                           Tarsel_OwnTypeInference]> {
  let summary = "the position of the largest element along an axis";
  let arguments = (ins Tarsel_NumericTensor:$input, Tarsel_IndexTensor0D:$axis);
  let results = (outs Tarsel_UInt16Or32Tensor:$result);
  let assemblyFormat =
      "operands attr-dict-with-keyword `:` functional-type(operands, results)";
  let extraClassDefinition = !strconcat([{
    ::llvm::LogicalResult $cppClass::inferReturnTypes(
        ::mlir::MLIRContext *, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
        ::mlir::OpaqueProperties, ::mlir::RegionRange,
        ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
      return ::mlir::tarsel::inferIndexReductionResultType(
          location, operands, 2, inferredReturnTypes);
    }
  }], Tarsel_InferredTypeRefinement);
}

// The reduction whose comparison is the body of `reduction`: its block takes
// two rank-0 tensors of the input's element type and yields an i1 tensor.
def Tarsel_ReduceIndexOp
    : Tarsel_Op<"reduce_index", !listconcat(Tarsel_CombinerRegionTraits, [
          Tarsel_OwnTypeInference,
          Tarsel_OperandsHaveSameElementType<[0, 2]>,
          Tarsel_ResultElementTypeMatchesInput<0, 3>])> {
  let summary = "the position along an axis that a comparison region selects";
  let arguments = (ins Tarsel_NumericTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor0D>:$axis,
                       Tarsel_AsRankedTensor<Tarsel_NumericTensor0D>:$init,
                       Tarsel_AsRankedTensor<Tarsel_UInt16Or32Tensor0D>:$init_index);
  let results = (outs Tarsel_UInt16Or32Tensor:$result);
  let regions = (region SizedRegion<1>:$reduction);
  let assemblyFormat = [{
    $input `,` $axis `,` `init` $init `init_index` $init_index $reduction `:`
    `(` type($input) `,` type($axis) `,` type($init) `,` type($init_index) `)`
    `->` type($result) attr-dict
  }];
  let extraClassDefinition = !strconcat([{
    ::llvm::LogicalResult $cppClass::inferReturnTypes(
        ::mlir::MLIRContext *, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
        ::mlir::OpaqueProperties, ::mlir::RegionRange,
        ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
      return ::mlir::tarsel::inferIndexReductionResultType(
          location, operands, 4, inferredReturnTypes);
    }
  }], Tarsel_InferredTypeRefinement);
}

//===----------------------------------------------------------------------===//
// Region and fixed-rule reductions
//===----------------------------------------------------------------------===//

// The reduction whose combining step is the body of `reduction`: its block
// takes the accumulator (a rank-0 tensor of `init`'s element type) and an
// element and yields the new accumulator.
def Tarsel_ReduceOp
    : Tarsel_Op<"reduce", !listconcat(Tarsel_CombinerRegionTraits, [
          Tarsel_OwnTypeInference, Tarsel_ResultElementTypeMatchesInput<0, 0>])> {
  let summary = "a reduction over axes with a combining region";
  let arguments = (ins Tarsel_NumericComplexBoolTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_IndexTensor1D>:$axes,
                       Tarsel_AsRankedTensor<Tarsel_NumericComplexBoolTensor0D>:$init);
  let results = (outs Tarsel_NumericComplexBoolTensor:$result);
  let regions = (region SizedRegion<1>:$reduction);
  let assemblyFormat = [{
    $input `,` $axes `,` `init` $init $reduction `:`
    `(` type($input) `,` type($axes) `,` type($init) `)` `->` type($result)
    attr-dict
  }];
  let extraClassDefinition = Tarsel_ReductionInference<3>.definition;
  let hasCanonicalizeMethod = 1;
}

def Tarsel_ReduceL2Norm
    : Tarsel_Op<"decomposable.reduce_l2_norm",
                [Pure, Tarsel_DecomposableOpInterface,
                 Tarsel_ResultElementTypeMatchesInput<0, 0>]> {
  let summary = "the Euclidean norm along axes";
  let arguments = (ins Tarsel_FloatF8ComplexTensor:$input,
                       Tarsel_IndexTensor1D:$axes, Tarsel_BoolTensor0D:$flag);
  let results = (outs Tarsel_FloatF8ComplexTensor:$result);
  let assemblyFormat =
      "operands attr-dict-with-keyword `:` functional-type(operands, results)";
}

def Tarsel_ReduceMaxOp : Tarsel_RuleReductionOp<"reduce_max", Tarsel_NumericTensor> {
  let summary = "the largest element along axes";
}
def Tarsel_ReduceMeanOp : Tarsel_RuleReductionOp<"reduce_mean", Tarsel_FloatF8Tensor> {
  let summary = "the mean of the elements along axes";
}
def Tarsel_ReduceMinOp : Tarsel_RuleReductionOp<"reduce_min", Tarsel_NumericTensor> {
  let summary = "the smallest element along axes";
}
def Tarsel_ReduceProductOp
    : Tarsel_RuleReductionOp<"reduce_product", Tarsel_NumericTensor> {
  let summary = "the product of the elements along axes";
}
def Tarsel_ReduceSumOp : Tarsel_RuleReductionOp<"reduce_sum", Tarsel_NumericTensor> {
  let summary = "the sum of the elements along axes";
}

#endif // TARSEL_REDUCTION_OPS_TD
