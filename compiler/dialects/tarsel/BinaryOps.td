//===- BinaryOps.td - elementwise two-operand ops, batch matmul, where ----===//
//
// The two-operand elementwise ops whose operands have one shape (arithmetic,
// bitwise, logical and comparison), `tarsel.batch_matmul` and the select
// `tarsel.where`. Their implicitly broadcasting twins are in
// BroadcastingOps.td; hand-written semantics are in BinaryOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_BINARY_OPS_TD
#define TARSEL_BINARY_OPS_TD

include "TarselOpBase.td"

//===----------------------------------------------------------------------===//
// Family classes
//===----------------------------------------------------------------------===//

// Inference by the same-shape rule; `boolResult` gives the result i1
// elements instead of those of `lhs`.
class Tarsel_SameShapeBinaryInference<bit boolResult> {
  code definition = !strconcat([{
    ::llvm::LogicalResult $cppClass::inferReturnTypes(
        ::mlir::MLIRContext *context, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
        ::mlir::OpaqueProperties, ::mlir::RegionRange,
        ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
      return ::mlir::tarsel::inferBinaryResultType(
          location, operands, inferredReturnTypes, /*broadcast=*/false, }],
      !if(boolResult, "::mlir::IntegerType::get(context, 1)", "::mlir::Type()"),
      [{);
    }
  }], Tarsel_InferredTypeRefinement);
}

// `%r = tarsel.op %a, %b : (tensor<..>, tensor<..>) -> tensor<..> {attrs}`.
class Tarsel_TwoOperandOp<string mnemonic, TypeConstraint operandType,
                          TypeConstraint resultType, list<Trait> traits,
                          string lhsName = "lhs", string rhsName = "rhs">
    : Tarsel_Op<mnemonic, traits> {
  let arguments = !con((ins operandType:$lhs), (ins operandType:$rhs));
  let results = (outs resultType:$result);
  let assemblyFormat = [{
    $lhs `,` $rhs `:` `(` type($lhs) `,` type($rhs) `)` `->` type($result)
    attr-dict
  }];
}

// Arithmetic and bitwise ops: the result has the operands' element type.
// Built from (lhs, rhs) the result takes `lhs`'s type unchanged; the other
// inferring builders apply the same-shape rule.
class Tarsel_SameElementBinaryOp<string mnemonic, TypeConstraint type,
                                 list<Trait> extras>
    : Tarsel_TwoOperandOp<mnemonic, type, type,
          !listconcat(extras, Tarsel_PureElementwise,
                      [Tarsel_ResultElementTypeMatchesInput<0, 0>,
                       Tarsel_ResultElementTypeMatchesInput<0, 1>,
                       Tarsel_OwnTypeInference])> {
  let builders = [
    OpBuilder<(ins "::mlir::Value":$lhs, "::mlir::Value":$rhs), [{
      build($_builder, $_state, lhs.getType(), lhs, rhs);
    }]>
  ];
  let extraClassDefinition = Tarsel_SameShapeBinaryInference<0>.definition;
}

// Comparisons: operands of one element type, an i1 result.
class Tarsel_ComparisonOp<string mnemonic, TypeConstraint type,
                          list<Trait> extras>
    : Tarsel_TwoOperandOp<mnemonic, type, Tarsel_BoolTensor,
          !listconcat(extras, Tarsel_PureElementwise,
                      [SameOperandsElementType, Tarsel_OwnTypeInference])> {
  let extraClassDefinition = Tarsel_SameShapeBinaryInference<1>.definition;
}

// Logical ops over i1 tensors.
class Tarsel_LogicalOp<string mnemonic>
    : Tarsel_TwoOperandOp<mnemonic, Tarsel_BoolTensor, Tarsel_BoolTensor,
          [Pure, Commutative, Elementwise, SameOperandsElementType,
           SameOperandsAndResultElementType, SameOperandsAndResultShape,
           Tarsel_OwnTypeInference, Tarsel_KernelTypeInference]> {
  let extraClassDefinition = Tarsel_SameShapeBinaryInference<1>.definition;
  let hasFolder = 1;
}

//===----------------------------------------------------------------------===//
// The ops
//===----------------------------------------------------------------------===//

def Tarsel_AddOp
    : Tarsel_SameElementBinaryOp<"add", Tarsel_NumericComplexBoolTensor,
                                 [Commutative, Tarsel_ComplexDecompositionOpInterface]> {
  let summary = "elementwise sum";
  let hasCanonicalizer = 1;
}
def Tarsel_AndOp : Tarsel_LogicalOp<"and"> {
  let summary = "elementwise logical and";
}

def Tarsel_BatchMatmulOp
    : Tarsel_Op<"batch_matmul", [Pure, Tarsel_OwnTypeInference,
                                 Tarsel_ComplexDecompositionOpInterface,
                                 Tarsel_BatchMatmulOperandsAgree<0>,
                                 Tarsel_ResultElementTypeMatchesInput<0, 0>,
                                 Tarsel_ResultElementTypeMatchesInput<0, 1>]> {
  let summary = "matrix products over equal batch dimensions";
  let arguments = (ins Tarsel_NumericComplexTensor:$x,
                       Tarsel_NumericComplexTensor:$y);
  let results = (outs Tarsel_NumericComplexTensor:$result);
  let assemblyFormat = [{
    $x `,` $y `:` `(` type($x) `,` type($y) `)` `->` type($result) attr-dict
  }];
  let extraClassDefinition = [{
    ::llvm::LogicalResult $cppClass::inferReturnTypes(
        ::mlir::MLIRContext *, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
        ::mlir::OpaqueProperties, ::mlir::RegionRange,
        ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
      return ::mlir::tarsel::inferBatchMatmulResultType(
          location, operands, inferredReturnTypes, /*broadcast=*/false);
    }
  }] # Tarsel_RefinementReportingAs<"batch_matmul">.definition;
}

def Tarsel_BitwiseAndOp
    : Tarsel_SameElementBinaryOp<"bitwise_and", Tarsel_IntegerBoolTensor, [Commutative]> {
  let summary = "elementwise bitwise and";
}
def Tarsel_BitwiseOrOp
    : Tarsel_SameElementBinaryOp<"bitwise_or", Tarsel_IntegerBoolTensor, [Commutative]> {
  let summary = "elementwise bitwise or";
}
def Tarsel_BitwiseXorOp
    : Tarsel_SameElementBinaryOp<"bitwise_xor", Tarsel_IntegerBoolTensor, [Commutative]> {
  let summary = "elementwise bitwise exclusive or";
}

def Tarsel_DivideOp
    : Tarsel_SameElementBinaryOp<"divide", Tarsel_NumericComplexBoolTensor, []> {
  let summary = "elementwise quotient";
  let hasVerifier = 1;
  let hasCanonicalizer = 1;
}
def Tarsel_EqualOp
    : Tarsel_ComparisonOp<"equal", Tarsel_NumericComplexBoolTensor,
                          [Tarsel_ComplexDecompositionOpInterface]> {
  let summary = "elementwise equality";
  let hasFolder = 1;
}
def Tarsel_FloorDivideOp
    : Tarsel_SameElementBinaryOp<"floor_divide", Tarsel_FloatIntTensor, []> {
  let summary = "elementwise quotient rounded towards negative infinity";
  let hasVerifier = 1;
}
def Tarsel_GreaterOp : Tarsel_ComparisonOp<"greater", Tarsel_NumericTensor, []> {
  let summary = "elementwise lhs > rhs";
}

def Tarsel_MaximumOp
    : Tarsel_SameElementBinaryOp<"maximum", Tarsel_NumericBoolTensor, [Commutative]> {
  let summary = "elementwise maximum";
  let hasCanonicalizeMethod = 1;
}
def Tarsel_MinimumOp
    : Tarsel_SameElementBinaryOp<"minimum", Tarsel_NumericBoolTensor, [Commutative]> {
  let summary = "elementwise minimum";
  let hasCanonicalizeMethod = 1;
}
def Tarsel_ModuloOp
    : Tarsel_SameElementBinaryOp<"modulo", Tarsel_FloatIntTensor, []> {
  let summary = "elementwise remainder";
  let hasVerifier = 1;
}
def Tarsel_MulOp
    : Tarsel_SameElementBinaryOp<"mul", Tarsel_NumericComplexBoolTensor,
                                 [Commutative, Tarsel_ComplexDecompositionOpInterface]> {
  let summary = "elementwise product";
  let hasCanonicalizer = 1;
}
def Tarsel_NotEqualOp
    : Tarsel_ComparisonOp<"not_equal", Tarsel_NumericComplexBoolTensor,
                          [Tarsel_ComplexDecompositionOpInterface]> {
  let summary = "elementwise inequality";
}
def Tarsel_OrOp : Tarsel_LogicalOp<"or"> {
  let summary = "elementwise logical or";
}
def Tarsel_PowOp
    : Tarsel_SameElementBinaryOp<"pow", Tarsel_FloatIntComplexTensor,
                                 [Tarsel_ComplexDecompositionOpInterface]> {
  let summary = "elementwise power";
  let hasVerifier = 1;
}
def Tarsel_SubOp
    : Tarsel_SameElementBinaryOp<"sub", Tarsel_NumericComplexTensor, []> {
  let summary = "elementwise difference";
  let hasCanonicalizer = 1;
}

// Picks `a` where `condition` holds and `b` elsewhere; all three have one
// shape.
def Tarsel_WhereOp
    : Tarsel_Op<"where", [Pure, Tarsel_OwnTypeInference,
                          Tarsel_OperandsHaveSameElementType<[1, 2]>,
                          Tarsel_ResultElementTypeMatchesInput<0, 1>]> {
  let summary = "elementwise select";
  let arguments = (ins Tarsel_AsRankedTensor<Tarsel_BoolTensor>:$condition,
                       Tarsel_AsRankedTensor<Tarsel_AnyTensor>:$a,
                       Tarsel_AsRankedTensor<Tarsel_AnyTensor>:$b);
  let results = (outs Tarsel_AnyTensor:$result);
  let assemblyFormat = [{
    $condition `,` $a `,` $b `:` `(` type($condition) `,` type($a) `,`
    type($b) `)` `->` type($result) attr-dict
  }];
  let extraClassDefinition = [{
    ::llvm::LogicalResult $cppClass::inferReturnTypes(
        ::mlir::MLIRContext *, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
        ::mlir::OpaqueProperties, ::mlir::RegionRange,
        ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
      return ::mlir::tarsel::inferWhereResultType(
          location, operands, inferredReturnTypes, /*broadcast=*/false);
    }
  }] # Tarsel_RefinementReportingAs<"where">.definition;
}
def Tarsel_XorOp : Tarsel_LogicalOp<"xor"> {
  let summary = "elementwise logical exclusive or";
}

#endif // TARSEL_BINARY_OPS_TD
