//===- CompressionOps.td - palettes and bitmask sparse tensors ------------===//
//
// `tarsel.lut_to_dense` and `tarsel.lut_to_sparse_with_bitmask` expand
// palettized indices through a lookup table into vectors laid along
// `vector_axis`; `tarsel.build_sparse_with_bitmask` and
// `tarsel.sparse_with_bitmask_to_dense` convert between dense tensors and
// the bitmask sparse form. Hand-written semantics are in CompressionOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPRESSION_OPS_TD
#define TARSEL_COMPRESSION_OPS_TD

include "TarselOpBase.td"

defvar Tarsel_LutElements = [BF16, F16, F32, F64, F8E5M2, F8E4M3FN,
                             SignedIntOfWidths<[8, 16, 32, 64]>,
                             UnsignedIntOfWidths<[8, 16, 32, 64]>];

// The `refineReturnTypes` of the lookup-table ops: with a computed
// `vector_axis` nothing is inferred and the declared type stands.
class Tarsel_LutRefinement<string word> {
  code definition = [{
    ::llvm::LogicalResult $cppClass::refineReturnTypes(
        ::mlir::MLIRContext *context, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr attributes,
        ::mlir::OpaqueProperties properties, ::mlir::RegionRange regions,
        ::llvm::SmallVectorImpl<::mlir::Type> &returnTypes) {
      if (!::mlir::tarsel::hasConstantVectorAxis(operands))
        return ::mlir::success();
      return ::mlir::tarsel::refineWithInferredTypesOrReport(
          location, "}] # word # [{", returnTypes,
          [&](::llvm::SmallVectorImpl<::mlir::Type> &inferred) {
            return inferReturnTypes(context, location, operands, attributes,
                                    properties, regions, inferred);
          });
    }
  }];
}

// indices (rank K), lut (rank K + 2: blocks, palettes, vector size) and the
// axis along which each index expands into a vector.
class Tarsel_LutOp<string mnemonic, TypeConstraint indicesType,
                   TypeConstraint lutType, TypeConstraint outputType>
    : Tarsel_Op<mnemonic, [Pure, Tarsel_OwnTypeInference,
                           Tarsel_ResultElementTypeMatchesInput<0, 1>]> {
  let arguments = (ins indicesType:$indices, lutType:$lut,
                       Tarsel_AsRankedTensor<Tarsel_SI16Tensor0D>:$vector_axis);
  let results = (outs outputType:$output);
  let assemblyFormat = [{
    $indices `,` $lut `,` $vector_axis `:` `(` type($indices) `,` type($lut)
    `,` type($vector_axis) `)` `->` type($output) attr-dict
  }];
  let extraClassDefinition = Tarsel_LutRefinement<mnemonic>.definition;
  let hasVerifier = 1;
}

def Tarsel_LutToDenseOp
    : Tarsel_LutOp<"lut_to_dense",
                   TensorOf<[UI<1>, UI<2>, UI<3>, UI<4>, UI<6>, UI<8>]>,
                   TensorOf<Tarsel_LutElements>, TensorOf<Tarsel_LutElements>> {
  let summary = "palettized indices expanded through a lookup table";
}

def Tarsel_LutToSparseWithBitmaskOp
    : Tarsel_LutOp<"lut_to_sparse_with_bitmask", Tarsel_SparseBitmaskIndicesTensor,
                   Tarsel_PaletteTensor, Tarsel_SparseBitmaskPaletteTensor> {
  let summary = "sparse palettized indices expanded through a lookup table";
}

// The stored values in order and a bitmask of the dense shape.
def Tarsel_BuildSparseWithBitmaskOp
    : Tarsel_Op<"build_sparse_with_bitmask",
                [Pure, Tarsel_OwnTypeInference,
                 Tarsel_ResultElementTypeMatchesInput<0, 0>,
                 Tarsel_ResultShapeMatchesInput<0, 1>]> {
  let summary = "a bitmask sparse tensor built from its values and mask";
  let arguments = (ins Tarsel_AsRankedTensor<Tarsel_NumericComplexBoolPackedTensor1D>:$values,
                       Tarsel_UInt1Tensor:$bitmask);
  let results = (outs Tarsel_SparseBitmaskTensor:$result);
  let assemblyFormat = [{
    $values `,` $bitmask `:` `(` type($values) `,` type($bitmask) `)` `->`
    type($result) attr-dict
  }];
  let extraClassDefinition =
      Tarsel_RefinementReportingAs<"build_sparse_with_bitmask">.definition;
}

def Tarsel_SparseWithBitmaskToDenseOp
    : Tarsel_Op<"sparse_with_bitmask_to_dense",
                [Pure, Tarsel_OwnTypeInference,
                 Tarsel_ResultElementTypeMatchesInput<0, 0>,
                 Tarsel_ResultShapeMatchesInput<0, 0>]> {
  let summary = "a bitmask sparse tensor expanded into a dense one";
  let arguments = (ins Tarsel_SparseBitmaskSubByteTensor:$input);
  let results = (outs Tarsel_AnySubBytePackedTensor:$result);
  let assemblyFormat = "$input `:` type($input) `->` type($result) attr-dict";
  let extraClassDefinition =
      Tarsel_RefinementReportingAs<"sparse_with_bitmask_to_dense">.definition;
}

#endif // TARSEL_COMPRESSION_OPS_TD
