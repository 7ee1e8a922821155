//===- QuantizationOps.td - quantization and its statistics ---------------===//
//
// `tarsel.quantize` and `tarsel.dequantize` (scale, the quantized-domain
// offset `offset1`, the real-domain offset `offset2` and the axis), the
// statistics that give a quantization's scale and zero point, and the
// blockwise shift and scale of narrow elements. Hand-written semantics are
// in QuantizationOps.cpp, the operand rules in QuantizationChecks.h.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_QUANTIZATION_OPS_TD
#define TARSEL_QUANTIZATION_OPS_TD

include "TarselOpBase.td"
include "mlir/IR/OpAsmInterface.td"

defvar Tarsel_FunctionalForm =
    "operands attr-dict-with-keyword `:` functional-type(operands, results)";

// The `refineReturnTypes` of the statistics ops, which never fails.
defvar Tarsel_QuantizationStatisticsRefinement = [{
  ::llvm::LogicalResult $cppClass::refineReturnTypes(
      ::mlir::MLIRContext *context, ::std::optional<::mlir::Location> location,
      ::mlir::ValueRange operands, ::mlir::DictionaryAttr attributes,
      ::mlir::OpaqueProperties properties, ::mlir::RegionRange regions,
      ::llvm::SmallVectorImpl<::mlir::Type> &returnTypes) {
    return ::mlir::tarsel::refineStatisticsResultTypes(
        returnTypes, [&](::llvm::SmallVectorImpl<::mlir::Type> &inferred) {
          return inferReturnTypes(context, location, operands, attributes,
                                  properties, regions, inferred);
        });
  }
}];

// input, scale, offset1, offset2, axis; the result has input's shape.
class Tarsel_QuantizationOp<string mnemonic, list<Trait> traits>
    : Tarsel_Op<mnemonic, !listconcat([Pure, Tarsel_DecomposableOpInterface,
                                       Tarsel_OwnTypeInference], traits,
                                      [Tarsel_OperandsHaveSameShape<[1, 2, 3]>,
                                       Tarsel_ResultShapeMatchesInput<0, 0>])> {
  let assemblyFormat = Tarsel_FunctionalForm;
  let extraClassDefinition = Tarsel_RefinementReportingAs<mnemonic>.definition;
  let hasVerifier = 1;
}

def Tarsel_DequantizeOp
    : Tarsel_QuantizationOp<"dequantize",
                            [Tarsel_OperandsHaveSameElementType<[0, 2]>,
                             Tarsel_ResultElementTypeMatchesInput<0, 3>]> {
  let summary = "quantized values turned back into floats";
  let arguments = (ins Tarsel_QuantizedTensor:$input,
                       Tarsel_DequantizeScaleTensor0Or1D:$scale,
                       Tarsel_QuantizedTensor0Or1D:$offset1,
                       Tarsel_HalfSingleTensor0Or1D:$offset2,
                       Tarsel_IndexTensor0Or1D:$axis);
  let results = (outs Tarsel_RankedTensorOf<Tarsel_HalfSingleTensor.allowedTypes>:$result);
}

def Tarsel_QuantizeOp
    : Tarsel_QuantizationOp<"quantize",
                            [Tarsel_ResultElementTypeMatchesInput<0, 2>,
                             Tarsel_OperandsHaveSameElementType<[3, 0]>]> {
  let summary = "values quantized into narrow integers or floats";
  let arguments = (ins Tarsel_QuantizableTensor:$input,
                       Tarsel_QuantizeScaleTensor0Or1D:$scale,
                       Tarsel_QuantizedTensor0Or1D:$offset1,
                       Tarsel_QuantizableTensor0Or1D:$offset2,
                       Tarsel_IndexTensor0Or1D:$axis);
  let results = (outs Tarsel_RankedTensorOf<Tarsel_QuantizedTensor.allowedTypes>:$result);
}

// The scale of a symmetric quantization into `range`, one per position
// along `axis`. Canonicalization makes a negative constant axis positive.
def Tarsel_SymmetricQuantStatsOp
    : Tarsel_Op<"symmetric_quantization_statistics",
                [Pure, Tarsel_DecomposableOpInterface, Tarsel_OwnTypeInference,
                 Tarsel_ResultElementTypeMatchesInput<0, 0>]> {
  let summary = "per-channel scale of a symmetric quantization";
  let arguments = (ins Tarsel_NumericTensor:$input,
                       Tarsel_NumericInt4Tensor1D:$range,
                       Tarsel_IndexTensor0D:$axis);
  let results = (outs Tarsel_AsRankedTensor<Tarsel_NumericInt4Tensor1D>:$scale);
  let assemblyFormat = Tarsel_FunctionalForm;
  let extraClassDefinition = Tarsel_QuantizationStatisticsRefinement;
  let hasVerifier = 1;
  let hasCanonicalizeMethod = 1;
}

// The scale and zero point of an asymmetric quantization into `range`.
def Tarsel_AsymmetricQuantStatsOp
    : Tarsel_Op<"asymmetric_quantization_statistics",
                [Pure, Tarsel_DecomposableOpInterface, Tarsel_OwnTypeInference,
                 DeclareOpInterfaceMethods<OpAsmOpInterface, ["getAsmResultNames"]>,
                 Tarsel_ResultElementTypeMatchesInput<0, 0>,
                 Tarsel_ResultElementTypeMatchesInput<1, 1>]> {
  let summary = "per-channel scale and zero point of an asymmetric quantization";
  let arguments = (ins Tarsel_NumericTensor:$input,
                       Tarsel_NumericInt4Tensor1D:$range,
                       Tarsel_IndexTensor0D:$axis);
  let results = (outs Tarsel_NumericInt4Tensor1D:$scale,
                      Tarsel_NumericInt4Tensor1D:$zero_point);
  let assemblyFormat = Tarsel_FunctionalForm;
  let extraClassDefinition = Tarsel_QuantizationStatisticsRefinement;
  let hasVerifier = 1;
  let hasCanonicalizeMethod = 1;
}

// Each block of `input` shifted by `offset1`, scaled by `scale` and shifted
// by `offset2`, the blocks given by the ratio of input to scale sizes.
def Tarsel_BlockwiseShiftScaleOp
    : Tarsel_Op<"blockwise_shift_scale",
                [Pure, Tarsel_OwnTypeInference,
                 Tarsel_ResultElementTypeMatchesInput<0, 3>,
                 Tarsel_OperandsHaveSameElementType<[2, 0]>,
                 Tarsel_ResultShapeMatchesInput<0, 0>,
                 Tarsel_StaticOperandsHaveSameShape<[1, 2],
                     "Operand 1 and operand 2 must have the same shape.">,
                 Tarsel_StaticOperandsHaveSameShape<[1, 3],
                     "Operand 1 and operand 3 must have the same shape.">,
                 Tarsel_StaticOperandsHaveSameShape<[2, 3],
                     "Operand 2 and operand 3 must have the same shape.">]> {
  let summary = "blockwise shift and scale of narrow elements";
  let arguments = (ins Tarsel_NarrowOrNumericTensor:$input,
                       Tarsel_FloatOrMicroscaleTensor:$scale,
                       Tarsel_NumericOrNarrowTensor:$offset1,
                       Tarsel_HalfSingleOrMicroscaleTensor:$offset2);
  let results = (outs Tarsel_HalfOrSingleTensor:$result);
  let assemblyFormat = [{
    $input `,` $scale `,` $offset1 `,` $offset2 `:` `(` type($input) `,`
    type($scale) `,` type($offset1) `,` type($offset2) `)` `->` type($result)
    attr-dict
  }];
  let extraClassDefinition =
      Tarsel_RefinementReportingAs<"blockwise_shift_scale">.definition;
  let hasVerifier = 1;
}

#endif // TARSEL_QUANTIZATION_OPS_TD
