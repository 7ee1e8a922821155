//===- UnaryOps.td - unary math, GELU and complex-number ops --------------===//
//
// The single-operand math ops (abs .. tanh), `tarsel.gelu`, `tarsel.not`,
// `tarsel.relu`, `tarsel.sigmoid`, `tarsel.silu` and the complex-number ops
// (`create_complex`, `real_part`, `imaginary_part`). Hand-written semantics
// are in UnaryOps.cpp, declarations that the code below calls in UnaryOps.h.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_UNARY_OPS_TD
#define TARSEL_UNARY_OPS_TD

include "TarselOpBase.td"

//===----------------------------------------------------------------------===//
// Family classes
//===----------------------------------------------------------------------===//

// The single-operand math ops: the result has the input's element type, and
// its type is inferred as the input's type.
defvar Tarsel_UnaryMathInference = !strconcat([{
  ::llvm::LogicalResult $cppClass::inferReturnTypes(
      ::mlir::MLIRContext *, ::std::optional<::mlir::Location> location,
      ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
      ::mlir::OpaqueProperties, ::mlir::RegionRange,
      ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
    return ::mlir::tarsel::inferUnaryResultType(location, operands,
                                                inferredReturnTypes);
  }
}], Tarsel_InferredTypeRefinement);

class Tarsel_UnaryMathOp<string mnemonic, TypeConstraint type,
                         list<Trait> traits, bit outputName = 0>
    : Tarsel_ArrowFormOp<mnemonic, type, type,
                         !listconcat(traits, [Tarsel_ResultElementTypeMatchesInput<0, 0>,
                                              Tarsel_OwnTypeInference]),
                         outputName> {
  let extraClassDefinition = Tarsel_UnaryMathInference;
}

class Tarsel_FunctionalUnaryMathOp<string mnemonic, TypeConstraint type,
                                   list<Trait> traits, bit outputName = 0>
    : Tarsel_FunctionalFormOp<mnemonic, type, type,
                              !listconcat(traits, [Tarsel_ResultElementTypeMatchesInput<0, 0>,
                                                   Tarsel_OwnTypeInference]),
                              outputName> {
  let extraClassDefinition = Tarsel_UnaryMathInference;
}

// The real or imaginary component of a complex tensor. Declared result types
// must equal the inferred ones exactly.
class Tarsel_ComplexPartOp<string mnemonic>
    : Tarsel_ArrowFormOp<mnemonic, Tarsel_ComplexTensor, Tarsel_FloatF8Tensor,
                         [Pure, SameOperandsAndResultShape,
                          Tarsel_OwnInferenceExactRefinement]> {
  let extraClassDefinition = [{
    ::llvm::LogicalResult $cppClass::inferReturnTypes(
        ::mlir::MLIRContext *, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
        ::mlir::OpaqueProperties, ::mlir::RegionRange,
        ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
      return ::mlir::tarsel::inferComplexPartResultType(location, operands,
                                                        inferredReturnTypes);
    }
  }];
}

//===----------------------------------------------------------------------===//
// abs .. atanh
//===----------------------------------------------------------------------===//

def Tarsel_AbsOp : Tarsel_UnaryMathOp<"abs", Tarsel_FloatIntTensor,
                                      Tarsel_PureElementwise> {
  let summary = "absolute value of each element";
}
def Tarsel_AcosOp : Tarsel_UnaryMathOp<"acos", Tarsel_FloatTensor,
                                       Tarsel_PureElementwise> {
  let summary = "inverse cosine of each element";
}
def Tarsel_AcoshOp : Tarsel_UnaryMathOp<"acosh", Tarsel_FloatTensor,
                                        Tarsel_PureElementwise> {
  let summary = "inverse hyperbolic cosine of each element";
}
def Tarsel_AsinOp : Tarsel_UnaryMathOp<"asin", Tarsel_FloatTensor,
                                       Tarsel_PureElementwise> {
  let summary = "inverse sine of each element";
}
def Tarsel_AsinhOp : Tarsel_UnaryMathOp<"asinh", Tarsel_FloatTensor,
                                        Tarsel_PureElementwise> {
  let summary = "inverse hyperbolic sine of each element";
}
def Tarsel_AtanOp : Tarsel_UnaryMathOp<"atan", Tarsel_FloatTensor,
                                       Tarsel_PureElementwise> {
  let summary = "inverse tangent of each element";
}
def Tarsel_AtanhOp : Tarsel_UnaryMathOp<"atanh", Tarsel_FloatTensor,
                                        Tarsel_PureElementwise> {
  let summary = "inverse hyperbolic tangent of each element";
}

//===----------------------------------------------------------------------===//
// cos .. exp, gelu, complex numbers
//===----------------------------------------------------------------------===//

def Tarsel_CosOp
    : Tarsel_UnaryMathOp<"cos", Tarsel_FloatComplexTensor,
                         !listconcat([Tarsel_ComplexDecompositionOpInterface],
                                     Tarsel_PureElementwise)> {
  let summary = "cosine of each element";
}
def Tarsel_CoshOp
    : Tarsel_UnaryMathOp<"cosh", Tarsel_FloatComplexTensor,
                         !listconcat([Tarsel_ComplexDecompositionOpInterface],
                                     Tarsel_PureElementwise)> {
  let summary = "hyperbolic cosine of each element";
}
def Tarsel_ErfOp : Tarsel_UnaryMathOp<"erf", Tarsel_FloatTensor,
                                      Tarsel_PureElementwise> {
  let summary = "error function of each element";
}
def Tarsel_ExpOp
    : Tarsel_UnaryMathOp<"exp", Tarsel_FloatComplexTensor,
                         !listconcat([Tarsel_ComplexDecompositionOpInterface],
                                     Tarsel_PureElementwise)> {
  let summary = "exponential of each element";
}

def Tarsel_CreateComplexOp
    : Tarsel_Op<"create_complex", [Pure, SameOperandsAndResultShape,
                                   Tarsel_OwnInferenceExactRefinement,
                                   Tarsel_OperandsHaveSameElementType<[0, 1]>,
                                   Tarsel_OperandsHaveSameShape<[0, 1]>,
                                   Tarsel_ResultComponentMatchesInput<0, 0>]> {
  let summary = "complex tensor from its real and imaginary parts";
  let arguments = (ins Tarsel_FloatF8Tensor:$real,
                       Tarsel_FloatF8Tensor:$imaginary);
  let results = (outs Tarsel_ComplexTensor:$result);
  let assemblyFormat = [{
    $real `,` $imaginary `:` `(` type($real) `,` type($imaginary) `)` `->`
    type($result) attr-dict
  }];
  let hasFolder = 1;
  let hasCanonicalizer = 1;
}

// The approximation of `tarsel.gelu`, described for the op's messages.
def Tarsel_GeluApproximation : ConfinedAttr<ApproximateAttr, []> {
  let summary =
      "The gelu approximation algorithm to use: 'none' | 'tanh' | 'sigmoid'";
}

def Tarsel_GELUOp
    : Tarsel_Op<"gelu", [Pure, Tarsel_OwnTypeInference,
                         Tarsel_ResultElementTypeMatchesInput<0, 0>,
                         Tarsel_ResultShapeMatchesInput<0, 0>]> {
  let summary = "Gaussian error linear unit of each element";
  let arguments = (ins Tarsel_FloatTensor:$input,
                       DefaultValuedAttr<Tarsel_GeluApproximation,
                                         "::mlir::tarsel::Approximate::none">:$approximate);
  let results = (outs Tarsel_FloatTensor:$result);
  let assemblyFormat = [{
    $input (`approximate` `=` $approximate^)? `:` type($input) `->`
    type($result) attr-dict
  }];
  let extraClassDefinition = Tarsel_UnaryMathInference;
}

def Tarsel_ImaginaryPartOp : Tarsel_ComplexPartOp<"imaginary_part"> {
  let summary = "imaginary component of each complex element";
}

//===----------------------------------------------------------------------===//
// log .. real_part
//===----------------------------------------------------------------------===//

def Tarsel_LogOp
    : Tarsel_UnaryMathOp<"log", Tarsel_FloatComplexTensor,
                         !listconcat([Tarsel_ComplexDecompositionOpInterface],
                                     Tarsel_PureElementwise)> {
  let summary = "natural logarithm of each element";
}

// The result type is the operand's, inferred by the generated function.
def Tarsel_NotOp
    : Tarsel_ArrowFormOp<"not", Tarsel_BoolTensor, Tarsel_BoolTensor,
                         [Pure, Elementwise, SameOperandsAndResultType,
                          Tarsel_KernelTypeInference, InferTypeOpInterface]> {
  let summary = "logical negation of each element";
}

def Tarsel_ReLUOp
    : Tarsel_FunctionalUnaryMathOp<"relu", Tarsel_NumericComplexTensor,
                                   [Pure, Tarsel_DecomposableOpInterface,
                                    SameOperandsAndResultShape, Elementwise]> {
  let summary = "rectified linear unit of each element";
}

def Tarsel_RealPartOp : Tarsel_ComplexPartOp<"real_part"> {
  let summary = "real component of each complex element";
}

//===----------------------------------------------------------------------===//
// round
//===----------------------------------------------------------------------===//

def Tarsel_RoundOp : Tarsel_UnaryMathOp<"round", Tarsel_FloatIntTensor,
                                        Tarsel_PureElementwise> {
  let summary = "each element rounded to the nearest integral value";
}

//===----------------------------------------------------------------------===//
// rsqrt .. tanh
//===----------------------------------------------------------------------===//

def Tarsel_RsqrtOp : Tarsel_UnaryMathOp<"rsqrt", Tarsel_FloatTensor,
                                        Tarsel_PureElementwise, 1> {
  let summary = "reciprocal square root of each element";
}

def Tarsel_SigmoidOp
    : Tarsel_FunctionalUnaryMathOp<"sigmoid", Tarsel_NumericComplexRankedTensor,
                                   [Pure, Tarsel_DecomposableOpInterface,
                                    Elementwise, SameOperandsAndResultShape,
                                    Tarsel_ComplexDecompositionOpInterface], 1> {
  let summary = "logistic function of each element";
}
def Tarsel_SiluOp
    : Tarsel_FunctionalUnaryMathOp<"silu", Tarsel_FloatF8ComplexRankedTensor,
                                   [Pure, Tarsel_DecomposableOpInterface,
                                    Elementwise, SameOperandsAndResultShape,
                                    Tarsel_ComplexDecompositionOpInterface], 1> {
  let summary = "each element times its logistic function";
}

def Tarsel_SinOp
    : Tarsel_UnaryMathOp<"sin", Tarsel_FloatComplexTensor,
                         !listconcat([Tarsel_ComplexDecompositionOpInterface],
                                     Tarsel_PureElementwise), 1> {
  let summary = "sine of each element";
}
def Tarsel_SinhOp
    : Tarsel_UnaryMathOp<"sinh", Tarsel_NumericComplexTensor,
                         !listconcat([Tarsel_ComplexDecompositionOpInterface],
                                     Tarsel_PureElementwise), 1> {
  let summary = "hyperbolic sine of each element";
}
def Tarsel_SqrtOp : Tarsel_UnaryMathOp<"sqrt", Tarsel_FloatTensor,
                                       Tarsel_PureElementwise, 1> {
  let summary = "square root of each element";
}
def Tarsel_TanOp
    : Tarsel_UnaryMathOp<"tan", Tarsel_FloatComplexTensor,
                         !listconcat([Tarsel_ComplexDecompositionOpInterface],
                                     Tarsel_PureElementwise), 1> {
  let summary = "tangent of each element";
}
def Tarsel_TanhOp : Tarsel_UnaryMathOp<"tanh", Tarsel_FloatTensor,
                                       Tarsel_PureElementwise, 1> {
  let summary = "hyperbolic tangent of each element";
}

#endif // TARSEL_UNARY_OPS_TD
