//===- BroadcastingOps.td - implicitly broadcasting two-operand ops -------===//
//
// `tarsel.decomposable.broadcasting_<op>`: the twins of the ops of
// BinaryOps.td whose operand shapes need only broadcast against each other.
// Each decomposes into explicit broadcasts followed by its plain twin.
// Hand-written semantics are in BinaryOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_BROADCASTING_OPS_TD
#define TARSEL_BROADCASTING_OPS_TD

include "TarselOpBase.td"

// `%r = tarsel.decomposable.broadcasting_op %a, %b attributes {..} : (..) -> ..`.
class Tarsel_BroadcastingOp<string mnemonic, list<Trait> traits>
    : Tarsel_Op<"decomposable.broadcasting_" # mnemonic,
                !listconcat([Pure, Tarsel_DecomposableOpInterface], traits)> {
  let assemblyFormat =
      "operands attr-dict-with-keyword `:` functional-type(operands, results)";
}

// Inference by the broadcast rule; `boolResult` gives the result i1 elements
// instead of those of `lhs`.
class Tarsel_BroadcastBinaryInference<bit boolResult> {
  code definition = !strconcat([{
    ::llvm::LogicalResult $cppClass::inferReturnTypes(
        ::mlir::MLIRContext *context, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
        ::mlir::OpaqueProperties, ::mlir::RegionRange,
        ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
      return ::mlir::tarsel::inferBinaryResultType(
          location, operands, inferredReturnTypes, /*broadcast=*/true, }],
      !if(boolResult, "::mlir::IntegerType::get(context, 1)", "::mlir::Type()"),
      [{);
    }
  }], Tarsel_InferredTypeRefinement);
}

// Arithmetic and bitwise members: the result has the operands' element type.
class Tarsel_BroadcastingArithmeticOp<string mnemonic, TypeConstraint type,
                                      list<Trait> extras = []>
    : Tarsel_BroadcastingOp<mnemonic,
          !listconcat([ResultsBroadcastableShape, Tarsel_OwnTypeInference],
                      extras,
                      [Tarsel_ResultElementTypeMatchesInput<0, 0>,
                       Tarsel_ResultElementTypeMatchesInput<0, 1>])> {
  let arguments = (ins type:$lhs, type:$rhs);
  let results = (outs type:$result);
  let extraClassDefinition = Tarsel_BroadcastBinaryInference<0>.definition;
}

// Logical and comparison members: operands of one element type, an i1
// result.
class Tarsel_BroadcastingBoolResultOp<string mnemonic, TypeConstraint type>
    : Tarsel_BroadcastingOp<mnemonic, [ResultsBroadcastableShape,
                                       SameOperandsElementType,
                                       Tarsel_OwnTypeInference]> {
  let arguments = (ins type:$lhs, type:$rhs);
  let results = (outs Tarsel_BoolTensor:$result);
  let extraClassDefinition = Tarsel_BroadcastBinaryInference<1>.definition;
}

defvar Tarsel_CommutativeComplex = [Commutative, Tarsel_ComplexDecompositionOpInterface];

def Tarsel_BroadcastingAdd
    : Tarsel_BroadcastingArithmeticOp<"add", Tarsel_NumericComplexBoolTensor,
                                      Tarsel_CommutativeComplex> {
  let summary = "broadcasting elementwise sum";
  let hasCanonicalizer = 1;
}
def Tarsel_BroadcastingAnd : Tarsel_BroadcastingBoolResultOp<"and", Tarsel_BoolTensor> {
  let summary = "broadcasting elementwise logical and";
}

def Tarsel_BroadcastingBatchMatmul
    : Tarsel_BroadcastingOp<"batch_matmul",
          [Tarsel_OwnTypeInference, Tarsel_ComplexDecompositionOpInterface,
           Tarsel_BatchMatmulOperandsAgree<1>,
           Tarsel_ResultElementTypeMatchesInput<0, 0>,
           Tarsel_ResultElementTypeMatchesInput<0, 1>]> {
  let summary = "matrix products over broadcast batch dimensions";
  let arguments = (ins Tarsel_NumericComplexTensor:$x,
                       Tarsel_NumericComplexTensor:$y);
  let results = (outs Tarsel_NumericComplexTensor:$result);
  let extraClassDefinition = [{
    ::llvm::LogicalResult $cppClass::inferReturnTypes(
        ::mlir::MLIRContext *, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
        ::mlir::OpaqueProperties, ::mlir::RegionRange,
        ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
      return ::mlir::tarsel::inferBatchMatmulResultType(
          location, operands, inferredReturnTypes, /*broadcast=*/true);
    }
  }] # Tarsel_RefinementReportingAs<"broadcasting_batch_matmul">.definition;
}

def Tarsel_BroadcastingBitwiseAnd
    : Tarsel_BroadcastingArithmeticOp<"bitwise_and", Tarsel_IntegerBoolTensor> {
  let summary = "broadcasting elementwise bitwise and";
}
def Tarsel_BroadcastingBitwiseOr
    : Tarsel_BroadcastingArithmeticOp<"bitwise_or", Tarsel_IntegerBoolTensor> {
  let summary = "broadcasting elementwise bitwise or";
}
def Tarsel_BroadcastingBitwiseXor
    : Tarsel_BroadcastingArithmeticOp<"bitwise_xor", Tarsel_IntegerBoolTensor> {
  let summary = "broadcasting elementwise bitwise exclusive or";
}
def Tarsel_BroadcastingDivide
    : Tarsel_BroadcastingArithmeticOp<"divide", Tarsel_NumericComplexBoolTensor,
                                      [Tarsel_ComplexDecompositionOpInterface]> {
  let summary = "broadcasting elementwise quotient";
  let hasCanonicalizer = 1;
}
def Tarsel_BroadcastingEqual
    : Tarsel_BroadcastingBoolResultOp<"equal", Tarsel_NumericComplexBoolTensor> {
  let summary = "broadcasting elementwise equality";
}
def Tarsel_BroadcastingFloorDivide
    : Tarsel_BroadcastingArithmeticOp<"floor_divide", Tarsel_NumericComplexBoolTensor> {
  let summary = "broadcasting elementwise floor quotient";
}
def Tarsel_BroadcastingGreater
    : Tarsel_BroadcastingBoolResultOp<"greater", Tarsel_NumericComplexBoolTensor> {
  let summary = "broadcasting elementwise lhs > rhs";
}
def Tarsel_BroadcastingMaximum
    : Tarsel_BroadcastingArithmeticOp<"maximum", Tarsel_NumericComplexBoolTensor> {
  let summary = "broadcasting elementwise maximum";
}
def Tarsel_BroadcastingMinimum
    : Tarsel_BroadcastingArithmeticOp<"minimum", Tarsel_NumericComplexBoolTensor> {
  let summary = "broadcasting elementwise minimum";
}
def Tarsel_BroadcastingModulo
    : Tarsel_BroadcastingArithmeticOp<"modulo", Tarsel_NumericComplexBoolTensor> {
  let summary = "broadcasting elementwise remainder";
}
def Tarsel_BroadcastingMul
    : Tarsel_BroadcastingArithmeticOp<"mul", Tarsel_NumericComplexBoolTensor,
                                      Tarsel_CommutativeComplex> {
  let summary = "broadcasting elementwise product";
  let hasCanonicalizer = 1;
}
def Tarsel_BroadcastingNotEqual
    : Tarsel_BroadcastingBoolResultOp<"not_equal", Tarsel_NumericComplexBoolTensor> {
  let summary = "broadcasting elementwise inequality";
}
def Tarsel_BroadcastingOr : Tarsel_BroadcastingBoolResultOp<"or", Tarsel_BoolTensor> {
  let summary = "broadcasting elementwise logical or";
}
def Tarsel_BroadcastingPow
    : Tarsel_BroadcastingArithmeticOp<"pow", Tarsel_NumericComplexBoolTensor> {
  let summary = "broadcasting elementwise power";
}
def Tarsel_BroadcastingSub
    : Tarsel_BroadcastingArithmeticOp<"sub", Tarsel_NumericComplexBoolTensor,
                                      [Tarsel_ComplexDecompositionOpInterface]> {
  let summary = "broadcasting elementwise difference";
  let hasCanonicalizer = 1;
}

// Picks `a` where `condition` holds and `b` elsewhere, after broadcasting
// the three operands to one shape.
def Tarsel_BroadcastingWhere
    : Tarsel_BroadcastingOp<"where", [ResultsBroadcastableShape,
                                      Tarsel_OwnTypeInference,
                                      Tarsel_OperandsHaveSameElementType<[1, 2]>,
                                      Tarsel_ResultElementTypeMatchesInput<0, 1>]> {
  let summary = "broadcasting elementwise select";
  let arguments = (ins Tarsel_AsRankedTensor<Tarsel_BoolTensor>:$condition,
                       Tarsel_AsRankedTensor<Tarsel_AnyTensor>:$a,
                       Tarsel_AsRankedTensor<Tarsel_AnyTensor>:$b);
  let results = (outs Tarsel_AnyTensor:$result);
  let extraClassDefinition = [{
    ::llvm::LogicalResult $cppClass::inferReturnTypes(
        ::mlir::MLIRContext *, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
        ::mlir::OpaqueProperties, ::mlir::RegionRange,
        ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
      return ::mlir::tarsel::inferWhereResultType(
          location, operands, inferredReturnTypes, /*broadcast=*/true);
    }
  }] # Tarsel_RefinementReportingAs<"where">.definition;
}
def Tarsel_BroadcastingXor : Tarsel_BroadcastingBoolResultOp<"xor", Tarsel_BoolTensor> {
  let summary = "broadcasting elementwise logical exclusive or";
}

#endif // TARSEL_BROADCASTING_OPS_TD
