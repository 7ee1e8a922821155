//===- TarselConstraints.td - constraints of the model dialect ------------===//
//
// The element-type sets of the dialect's tensors, the constraints on its
// other kinds of values, and the predicates between operands and results.
// Each distinct message has exactly one constraint here; names that other
// code uses for the same set are aliases of it. Predicates between values
// take the indices of the values and the message, so each family states the
// positions and the exact text its ops need.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_TARSEL_CONSTRAINTS_TD
#define TARSEL_TARSEL_CONSTRAINTS_TD

include "TarselTypes.td"
include "mlir/IR/CommonTypeConstraints.td"
include "mlir/IR/Constraints.td"

//===----------------------------------------------------------------------===//
// Element types
//===----------------------------------------------------------------------===//

// The dialect's Boolean element: the signless 1-bit integer only.
def Tarsel_Bool : Type<CPred<"$_self.isSignlessInteger(1)">, "Boolean type.">;

// The dialect's index element: signed 16- or 32-bit integers, not `index`.
def Tarsel_IndexElement
    : Type<Or<[SI<16>.predicate, SI<32>.predicate]>, "Index type.">;

def Tarsel_FloatElements : AnyTypeOf<[BF16, F16, F32, F64]>;
def Tarsel_F8Elements : AnyTypeOf<[F8E5M2, F8E4M3FN]>;
def Tarsel_IntegerElements
    : AnyTypeOf<[SignedIntOfWidths<[8, 16, 32, 64]>,
                 UnsignedIntOfWidths<[8, 16, 32, 64]>]>;
def Tarsel_ComplexElements : AnyTypeOf<[Complex<F16>, Complex<F32>]>;
def Tarsel_NarrowIntElements : AnyTypeOf<[SI<2>, UI<2>, SI<4>, UI<4>]>;
def Tarsel_MicroscaleElements : AnyTypeOf<[F4E2M1FN, F8E8M0FNU]>;

//===----------------------------------------------------------------------===//
// Tarsel tensors
//===----------------------------------------------------------------------===//

// A tensor with a contiguous layout, no sparse encoding and an element type
// from `allowed`. The check tests the kind and rank first (`rankPred`, with
// `rankPrefix` in the description), then the layout and encoding, then the
// element type, stopping at the first that fails. The layout and encoding
// checks report their own errors on the op when they decide the outcome, so
// those reports land before the constraint's message; a tensor of the wrong
// kind or rank gets no such report.
//
// As one choice of several, use the constraint through Tarsel_AnyTypeOf, not
// MLIR's AnyTypeOf: the latter would let this choice report although another
// one accepts the type (Tarsel_Op refuses it). Tarsel_AnyTypeOf tests the
// choices without reports and reports the layout only when every choice has
// failed.
class Tarsel_TensorOf<list<Type> allowed, string rankPrefix = "",
                      Pred rankPred = CPred<"::llvm::isa<::mlir::TensorType>($_self)">,
                      string cppClass = "::mlir::TensorType">
    : Type<And<[rankPred,
                CPred<"::mlir::tarsel::isTarselTensor($_self, &$_op)">,
                SubstLeaves<"$_self",
                            "::llvm::cast<::mlir::ShapedType>($_self).getElementType()",
                            AnyTypeOf<allowed>.predicate>]>,
           rankPrefix # "Tarsel Tensor of " # AnyTypeOf<allowed>.summary # " values",
           cppClass> {
  list<Type> allowedTypes = allowed;
  // The conditions tested before the layout.
  Pred kindAndRank = rankPred;
  // The same check without any report.
  Pred silentPredicate =
      And<[rankPred,
           CPred<"::mlir::tarsel::isTarselTensor($_self, nullptr)">,
           SubstLeaves<"$_self",
                       "::llvm::cast<::mlir::ShapedType>($_self).getElementType()",
                       AnyTypeOf<allowed>.predicate>]>;
}

class Tarsel_RankedTensorOf<list<Type> allowed>
    : Tarsel_TensorOf<allowed, "",
                      CPred<"::llvm::isa<::mlir::RankedTensorType>($_self)">,
                      "::mlir::RankedTensorType">;

class Tarsel_TensorOfRank<int rank, list<Type> allowed>
    : Tarsel_TensorOf<allowed, rank # "D ",
                      And<[CPred<"::llvm::isa<::mlir::RankedTensorType>($_self)">,
                           CPred<"::llvm::cast<::mlir::RankedTensorType>($_self).getRank() == "
                                 # rank>]>,
                      "::mlir::TensorType">;

// Any rank.
def Tarsel_FloatTensor : Tarsel_TensorOf<[Tarsel_FloatElements]>;
def Tarsel_FloatIntTensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_IntegerElements]>;
def Tarsel_FloatF8Tensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_F8Elements]>;
def Tarsel_FloatComplexTensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_ComplexElements]>;
def Tarsel_FloatF8ComplexTensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_F8Elements,
                       Tarsel_ComplexElements]>;
def Tarsel_NumericTensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_F8Elements,
                       Tarsel_IntegerElements]>;
def Tarsel_NumericComplexTensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_F8Elements,
                       Tarsel_IntegerElements, Tarsel_ComplexElements]>;
def Tarsel_NumericComplexBoolTensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_F8Elements,
                       Tarsel_IntegerElements, Tarsel_ComplexElements,
                       Tarsel_Bool]>;
def Tarsel_NumericBoolTensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_F8Elements,
                       Tarsel_IntegerElements, Tarsel_Bool]>;
def Tarsel_AnyTensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_F8Elements,
                       Tarsel_IntegerElements, Tarsel_ComplexElements,
                       Tarsel_Bool, Tarsel_NarrowIntElements,
                       Tarsel_MicroscaleElements]>;
def Tarsel_FloatIntComplexTensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_IntegerElements,
                       Tarsel_ComplexElements]>;
def Tarsel_ComplexTensor : Tarsel_TensorOf<[Tarsel_ComplexElements]>;
def Tarsel_BoolTensor : Tarsel_TensorOf<[Tarsel_Bool]>;
def Tarsel_IntegerBoolTensor
    : Tarsel_TensorOf<[Tarsel_IntegerElements, Tarsel_Bool]>;
def Tarsel_IndexTensor : Tarsel_TensorOf<[Tarsel_IndexElement]>;
def Tarsel_UInt16Or32Tensor : Tarsel_TensorOf<[UI<16>, UI<32>]>;

// The same sets where an op's result is typed as a ranked tensor.
def Tarsel_NumericComplexRankedTensor
    : Tarsel_RankedTensorOf<Tarsel_NumericComplexTensor.allowedTypes>;
def Tarsel_FloatF8ComplexRankedTensor
    : Tarsel_RankedTensorOf<Tarsel_FloatF8ComplexTensor.allowedTypes>;
def Tarsel_FloatF8RankedTensor
    : Tarsel_RankedTensorOf<Tarsel_FloatF8Tensor.allowedTypes>;

// Fixed rank.
def Tarsel_IndexTensor0D : Tarsel_TensorOfRank<0, [Tarsel_IndexElement]>;
def Tarsel_BoolTensor0D : Tarsel_TensorOfRank<0, [Tarsel_Bool]>;
def Tarsel_IndexTensor1D : Tarsel_TensorOfRank<1, [Tarsel_IndexElement]>;
def Tarsel_UInt16Or32Tensor1D : Tarsel_TensorOfRank<1, [UI<16>, UI<32>]>;
def Tarsel_NumericTensor0D
    : Tarsel_TensorOfRank<0, Tarsel_NumericTensor.allowedTypes>;
def Tarsel_NumericComplexBoolTensor0D
    : Tarsel_TensorOfRank<0, Tarsel_NumericComplexBoolTensor.allowedTypes>;
def Tarsel_UInt16Or32Tensor0D : Tarsel_TensorOfRank<0, [UI<16>, UI<32>]>;
def Tarsel_IndexTensor2D : Tarsel_TensorOfRank<2, [Tarsel_IndexElement]>;
def Tarsel_FloatIntTensor0D
    : Tarsel_TensorOfRank<0, [Tarsel_FloatElements, Tarsel_IntegerElements]>;
def Tarsel_FloatIntTensor1D
    : Tarsel_TensorOfRank<1, [Tarsel_FloatElements, Tarsel_IntegerElements]>;
// A single size or a list of sizes.
def Tarsel_UInt16Or32Tensor0DOr1D
    : Tarsel_TensorOf<[UI<16>, UI<32>], "0D/1D ",
                      And<[CPred<"::llvm::isa<::mlir::RankedTensorType>($_self)">,
                           CPred<"::llvm::cast<::mlir::RankedTensorType>($_self).getRank() <= 1">]>,
                      "::mlir::RankedTensorType">;

// Rank 0 or 1 ("0D/1D ").
class Tarsel_TensorOfRank0Or1<list<Type> allowed>
    : Tarsel_TensorOf<allowed, "0D/1D ",
                      And<[CPred<"::llvm::isa<::mlir::RankedTensorType>($_self)">,
                           CPred<"::llvm::cast<::mlir::RankedTensorType>($_self).getRank() <= 1">]>,
                      "::mlir::TensorType">;

// Window and quantization sets.
def Tarsel_UInt8Tensor : Tarsel_TensorOf<[UI<8>]>;
def Tarsel_UInt1Tensor : Tarsel_TensorOf<[UI<1>]>;
def Tarsel_SI16Tensor0D : Tarsel_TensorOfRank<0, [SI<16>]>;
def Tarsel_F32Tensor2D : Tarsel_TensorOfRank<2, [F32]>;
def Tarsel_FloatF8ComplexTensor4D
    : Tarsel_TensorOfRank<4, Tarsel_FloatF8ComplexTensor.allowedTypes>;
def Tarsel_FloatF8ComplexTensor5D
    : Tarsel_TensorOfRank<5, Tarsel_FloatF8ComplexTensor.allowedTypes>;
def Tarsel_NumericTensor1D
    : Tarsel_TensorOfRank<1, Tarsel_NumericTensor.allowedTypes>;
def Tarsel_NumericTensor4D
    : Tarsel_TensorOfRank<4, Tarsel_NumericTensor.allowedTypes>;
def Tarsel_NumericTensor5D
    : Tarsel_TensorOfRank<5, Tarsel_NumericTensor.allowedTypes>;
def Tarsel_NumericComplexTensor4D
    : Tarsel_TensorOfRank<4, Tarsel_NumericComplexTensor.allowedTypes>;
def Tarsel_NumericInt4Tensor1D
    : Tarsel_TensorOfRank<1, !listconcat(Tarsel_NumericTensor.allowedTypes,
                                         [SI<4>, UI<4>])>;
defvar Tarsel_PackedUIntElements = UnsignedIntOfWidths<[1, 2, 3, 4, 6, 8]>;
def Tarsel_NumericComplexBoolPackedTensor1D
    : Tarsel_TensorOfRank<1, !listconcat(Tarsel_NumericComplexBoolTensor.allowedTypes,
                                         [Tarsel_PackedUIntElements])>;
def Tarsel_AnySubBytePackedTensor
    : Tarsel_TensorOf<!listconcat(Tarsel_NumericComplexBoolTensor.allowedTypes,
                                  [Tarsel_NarrowIntElements,
                                   Tarsel_PackedUIntElements])>;

// Quantization: the real side, the quantized side and the scales.
def Tarsel_QuantizableTensor
    : Tarsel_TensorOf<[F16, F32, BF16, SI<16>, SI<32>, SI<64>, UI<16>, UI<32>,
                       UI<64>]>;
def Tarsel_QuantizableTensor0Or1D
    : Tarsel_TensorOfRank0Or1<Tarsel_QuantizableTensor.allowedTypes>;
def Tarsel_QuantizedTensor
    : Tarsel_TensorOf<[SI<4>, UI<4>, SI<8>, UI<8>, F8E4M3FN, F8E5M2, F4E2M1FN]>;
def Tarsel_QuantizedTensor0Or1D
    : Tarsel_TensorOfRank0Or1<Tarsel_QuantizedTensor.allowedTypes>;
def Tarsel_QuantizeScaleTensor0Or1D
    : Tarsel_TensorOfRank0Or1<[F16, F32, BF16, F8E4M3FN, F8E5M2, F4E2M1FN,
                               F8E8M0FNU]>;
def Tarsel_HalfSingleTensor : Tarsel_TensorOf<[F16, F32, BF16]>;
def Tarsel_HalfSingleTensor0Or1D
    : Tarsel_TensorOfRank0Or1<Tarsel_HalfSingleTensor.allowedTypes>;
def Tarsel_DequantizeScaleTensor0Or1D
    : Tarsel_TensorOfRank0Or1<[F16, F32, BF16, F8E8M0FNU]>;
def Tarsel_IndexTensor0Or1D : Tarsel_TensorOfRank0Or1<[Tarsel_IndexElement]>;

// Blockwise shift and scale.
def Tarsel_FloatOrMicroscaleTensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_F8Elements,
                       Tarsel_MicroscaleElements, SI<2>, UI<2>]>;
def Tarsel_NumericOrNarrowTensor
    : Tarsel_TensorOf<[Tarsel_FloatElements, Tarsel_F8Elements,
                       Tarsel_IntegerElements, Tarsel_MicroscaleElements,
                       SI<2>, UI<2>, SI<4>, UI<4>]>;
def Tarsel_NarrowOrNumericTensor
    : Tarsel_TensorOf<[SI<2>, UI<2>, SI<4>, UI<4>, Tarsel_FloatElements,
                       Tarsel_F8Elements, Tarsel_IntegerElements,
                       Tarsel_MicroscaleElements]>;
def Tarsel_HalfSingleOrMicroscaleTensor
    : Tarsel_TensorOf<[F16, BF16, F32, F4E2M1FN, F8E8M0FNU]>;
def Tarsel_HalfOrSingleTensor : Tarsel_TensorOf<[F16, BF16, F32]>;

// Palettes.
def Tarsel_PaletteTensor
    : Tarsel_TensorOf<[SI<8>, UI<8>, BF16, F16, F32, F8E5M2, F8E4M3FN]>;

// A rank-1 tensor of `count` ui16 or ui32 values, with a contiguous layout.
// Its values are read as a type of any kind, so that a wrong kind is
// reported by the verifier.
class Tarsel_UIndexTensor<int count>
    : Tarsel_TensorOf<[UI<16>, UI<32>], "",
                      And<[CPred<"::llvm::isa<::mlir::RankedTensorType>($_self)">,
                           CPred<"::llvm::cast<::mlir::RankedTensorType>($_self).getShape() == "
                                 # "::llvm::ArrayRef<int64_t>{" # count # "}">]>,
                      "::mlir::Type"> {
  let summary = count # "-element unsigned index tensor";
}
def Tarsel_UIndex2Tensor : Tarsel_UIndexTensor<2>;
def Tarsel_UIndex3Tensor : Tarsel_UIndexTensor<3>;

// A statically shaped rank-1 tensor of `allowed` elements, read as a ranked
// tensor.
class Tarsel_StaticVectorOf<list<Type> allowed, string text>
    : Tarsel_TensorOf<allowed, "",
                      And<[CPred<"::llvm::isa<::mlir::RankedTensorType>($_self)">,
                           CPred<"::llvm::cast<::mlir::RankedTensorType>($_self).getRank() == 1">,
                           CPred<"::llvm::cast<::mlir::RankedTensorType>($_self).hasStaticShape()">]>,
                      "::mlir::RankedTensorType"> {
  let summary = text;
}
def Tarsel_StaticIndexVector
    : Tarsel_StaticVectorOf<[Tarsel_IndexElement], "statically shaped 1D index tensor">;
def Tarsel_StaticF32Vector
    : Tarsel_StaticVectorOf<[F32], "statically shaped 1D f32 tensor">;

// A 1-D tensor of `size` unsigned 16- or 32-bit integers (a static extent):
// sizes, strides or thread counts, one per spatial dimension.
class Tarsel_UnsignedIndexTensorOfSize<int size>
    : Type<And<[CPred<"::llvm::isa<::mlir::RankedTensorType>($_self)">,
                CPred<"::llvm::cast<::mlir::RankedTensorType>($_self).getShape() == "
                      "::llvm::ArrayRef<int64_t>{" # size # "}">,
                CPred<"::mlir::tarsel::isTarselTensor($_self, &$_op)">,
                SubstLeaves<"$_self",
                            "::llvm::cast<::mlir::ShapedType>($_self).getElementType()",
                            AnyTypeOf<[UI<16>, UI<32>]>.predicate>]>,
           size # "-element unsigned index tensor", "::mlir::TensorType">;

def Tarsel_UnsignedIndexTensor3 : Tarsel_UnsignedIndexTensorOfSize<3>;

// A tensor in a GPU buffer: ranked, of a contiguous layout, its encoding
// asking for GLYBuffer backing, of an element type GPU kernels take.
def Tarsel_GLYBufferTensor
    : Type<And<[CPred<"::llvm::isa<::mlir::RankedTensorType>($_self)">,
                CPred<"::mlir::tarsel::isTarselTensor($_self, &$_op)">,
                CPred<"::mlir::tarsel::isGLYBufferBackedTensor($_self)">,
                SubstLeaves<"$_self",
                            "::llvm::cast<::mlir::ShapedType>($_self).getElementType()",
                            AnyTypeOf<[BF16, F16, F32, SI<8>, SI<16>, SI<32>,
                                       UI<8>, UI<16>, UI<32>]>.predicate>]>,
           "GLYBuffer-backed Tarsel Tensor of Glyra 4 supported element type values",
           "::mlir::TensorType">;

// A fixed-rank constraint whose values are ranked tensor types in the op
// classes, so that the op forms read their types as ranked tensors ("expected
// builtin.tensor"). Same check and message as `constraint`.
class Tarsel_AsRankedTensor<Tarsel_TensorOf constraint>
    : Tarsel_TensorOf<constraint.allowedTypes, "", constraint.kindAndRank,
                      "::mlir::RankedTensorType"> {
  let summary = constraint.summary;
}

// A constraint whose values are plain types in the op classes, so that the op
// forms read their types as types of any kind and leave the kind to the
// verifier. Same check and message as `constraint`.
class Tarsel_AsAnyType<Tarsel_TensorOf constraint>
    : Tarsel_TensorOf<constraint.allowedTypes, "", constraint.kindAndRank,
                      "::mlir::Type"> {
  let summary = constraint.summary;
}

// One of several constraints, some of them Tarsel tensors: the choices are
// tested in order without reports; when all of them fail and a Tarsel tensor
// choice got past its kind and rank, the layout and encoding checks report on
// the op before the constraint's message, as for a single Tarsel tensor.
class Tarsel_AnyTypeOf<list<Type> allowed, string summary = "",
                       string cppType = "::mlir::Type">
    : Type<Or<!listconcat(
               !foreach(choice, allowed,
                        !if(!isa<Tarsel_TensorOf>(choice),
                            !cast<Tarsel_TensorOf>(choice).silentPredicate,
                            choice.predicate)),
               !if(!empty(!filter(choice, allowed, !isa<Tarsel_TensorOf>(choice))),
                   [],
                   [And<[Or<!foreach(choice,
                                     !filter(choice, allowed,
                                             !isa<Tarsel_TensorOf>(choice)),
                                     !cast<Tarsel_TensorOf>(choice).kindAndRank)>,
                         CPred<"::mlir::tarsel::reportTarselTensorChecks($_self, &$_op)">]>]))>,
           !if(!empty(summary),
               !interleave(!foreach(choice, allowed, choice.summary), " or "),
               summary),
           cppType> {
  list<Type> allowedTypes = allowed;
}

// A shape vector: signed sizes (a negative one to deduce) or unsigned sizes.
def Tarsel_IndexOrUInt16Or32Tensor1D
    : Tarsel_AnyTypeOf<[Tarsel_IndexTensor1D, Tarsel_UInt16Or32Tensor1D]>;

// A ranked tensor carrying a valid sparse encoding of the bitmask scheme,
// with an element type from `allowed`. There is no layout condition; an
// invalid encoding reports on the op before the constraint's message.
class Tarsel_SparseBitmaskTensorOf<list<Type> allowed>
    : Type<And<[CPred<"::llvm::isa<::mlir::RankedTensorType>($_self)">,
                CPred<"::mlir::tarsel::isSparseBitmaskTensor($_self, &$_op)">,
                SubstLeaves<"$_self",
                            "::llvm::cast<::mlir::ShapedType>($_self).getElementType()",
                            AnyTypeOf<allowed>.predicate>]>,
           "Tarsel Sparse Tensor with a Bitmask of " # AnyTypeOf<allowed>.summary
               # " values",
           "::mlir::TensorType">;

def Tarsel_SparseBitmaskTensor
    : Tarsel_SparseBitmaskTensorOf<
          Tarsel_NumericComplexBoolPackedTensor1D.allowedTypes>;
def Tarsel_SparseBitmaskSubByteTensor
    : Tarsel_SparseBitmaskTensorOf<Tarsel_AnySubBytePackedTensor.allowedTypes>;
def Tarsel_SparseBitmaskIndicesTensor
    : Tarsel_SparseBitmaskTensorOf<[UI<1>, UI<2>, UI<3>, UI<4>, UI<6>, UI<8>]>;
def Tarsel_SparseBitmaskPaletteTensor
    : Tarsel_SparseBitmaskTensorOf<Tarsel_PaletteTensor.allowedTypes>;

//===----------------------------------------------------------------------===//
// Other kinds of values
//===----------------------------------------------------------------------===//

// Any type of one of the dialect's kinds, with a description of its own for
// the constraint's message (the type's summary describes the type, not the
// constraint). An empty description gives " must be , but got ".
class Tarsel_KindOf<TypeDef kind, string description>
    : Type<kind.predicate, description, kind.cppType>;

def Tarsel_ImageValue : Tarsel_KindOf<TARSEL_ImageType, "">;
def Tarsel_SymbolRefValue : Tarsel_KindOf<TARSEL_SymbolRefType, "">;
def Tarsel_HandleValue : Tarsel_KindOf<TARSEL_HandleType, "">;
def Tarsel_TokenValue : Tarsel_KindOf<TARSEL_TokenType, "token"> {
  let builderCall = "$_builder.getType<::mlir::tarsel::TokenType>()";
}

// Names under which the element-type sets are also known.
defvar TarselTensorOfFloat = Tarsel_FloatTensor;
defvar TarselTensorOfFloatOrInteger = Tarsel_FloatIntTensor;
defvar TarselTensorOfNumeric = Tarsel_NumericTensor;
defvar TarselTensorOfNumericComplexOrBool = Tarsel_NumericComplexBoolTensor;
defvar TarselTensorOfAnyScalar = Tarsel_AnyTensor;
defvar TarselTensorOfIntegerOrBool = Tarsel_IntegerBoolTensor;
defvar TarselTensorOfBool = Tarsel_BoolTensor;
defvar TarselTensorOfIndex = Tarsel_IndexTensor;
defvar TarselTensorOfUI16OrUI32 = Tarsel_UInt16Or32Tensor;
defvar Tarsel0DTensorOfIndex = Tarsel_IndexTensor0D;
defvar Tarsel0DTensorOfBool = Tarsel_BoolTensor0D;
defvar Tarsel1DTensorOfIndex = Tarsel_IndexTensor1D;
defvar Tarsel1DTensorOfUI16OrUI32 = Tarsel_UInt16Or32Tensor1D;
defvar FloatTensor = Tarsel_FloatTensor;
defvar FloatIntTensor = Tarsel_FloatIntTensor;
defvar FloatF8Tensor = Tarsel_FloatF8Tensor;
defvar FloatComplexTensor = Tarsel_FloatComplexTensor;
defvar FloatF8ComplexTensor = Tarsel_FloatF8ComplexTensor;
defvar NumericTensor = Tarsel_NumericTensor;
defvar NumericComplexTensor = Tarsel_NumericComplexTensor;
defvar NumericComplexBoolTensor = Tarsel_NumericComplexBoolTensor;
defvar AnyTarselTensor = Tarsel_AnyTensor;
defvar BoolTensor = Tarsel_BoolTensor;
defvar IndexTensor0D = Tarsel_IndexTensor0D;
defvar IndexTensor1D = Tarsel_IndexTensor1D;
defvar UInt16Or32Tensor = Tarsel_UInt16Or32Tensor;
defvar UInt16Or32Tensor1D = Tarsel_UInt16Or32Tensor1D;
defvar NumericTensor0D = Tarsel_NumericTensor0D;
defvar NumericComplexBoolTensor0D = Tarsel_NumericComplexBoolTensor0D;
defvar UInt16Or32Tensor0D = Tarsel_UInt16Or32Tensor0D;
defvar IndexOrUInt16Or32Tensor1D = Tarsel_IndexOrUInt16Or32Tensor1D;
defvar HandleValue = Tarsel_HandleValue;
defvar TokenValue = Tarsel_TokenValue;

//===----------------------------------------------------------------------===//
// Predicates between operands and results
//===----------------------------------------------------------------------===//

// Result `result` has the element type of operand `operand`.
class Tarsel_ResultElementTypeMatchesInput<
    int result, int operand,
    string message = "Result " # result # " element type must match element type of operand "
                     # operand # ".">
    : PredOpTrait<message, TCresVTEtIsSameAsOpBase<result, operand>>;

// Result `result` and operand `operand` are ranked tensors of one rank whose
// extents agree, a dynamic extent matching any.
class Tarsel_ResultShapeMatchesInput<
    int result, int operand,
    string message = "Result " # result # " and operand " # operand
                     # " must have the same shape.">
    : PredOpTrait<message,
                  CPred<"::mlir::tarsel::resultShapeMatchesOperand(&$_op, " # result # ", "
                        # operand # ")">>;

// Result `result` and operand `operand` are ranked and of one rank.
class Tarsel_ResultRankMatchesInput<
    int result, int operand,
    string message = "Result " # result # " and operand " # operand
                     # " must have the same rank.">
    : PredOpTrait<message,
                  CPred<"::mlir::tarsel::resultRankMatchesOperand(&$_op, " # result # ", "
                        # operand # ")">>;

// The op has at least two operands.
def Tarsel_AtLeastTwoOperands
    : PredOpTrait<"Operation must have at least two operands.",
                  CPred<"$_op.getNumOperands() > 1">>;

// The operands at `indices` have one element type.
class Tarsel_OperandsHaveSameElementType<
    list<int> indices, string message = "Operands should have same element type.">
    : PredOpTrait<message, TCopVTEtAreSameAt<indices>>;

// The ranked operands at `indices` have one dimension list.
class Tarsel_OperandsHaveSameShape<
    list<int> indices, string message = "Operands should have same shape.">
    : PredOpTrait<message,
                  CPred<"::mlir::tarsel::operandsHaveSameShape(&$_op, {"
                        # !interleave(indices, ", ") # "})">>;

// The operands at `indices` whose shapes are fully static have one dimension
// list; operands of other types, unranked or with a dynamic extent are left
// out.
class Tarsel_StaticOperandsHaveSameShape<list<int> indices, string message>
    : PredOpTrait<message,
                  CPred<"::mlir::tarsel::staticOperandsHaveSameShape(&$_op, {"
                        # !interleave(indices, ", ") # "})">>;

// The element type of operand `operand` is the component type of the complex
// element type of result `result`.
class Tarsel_ResultComponentMatchesInput<
    int result, int operand,
    string message = "Result " # result # " and operand " # operand
                     # " must have the same inner element type.">
    : PredOpTrait<message,
                  CPred<"::mlir::tarsel::resultComponentMatchesOperand(&$_op, " # result # ", "
                        # operand # ")">>;

// The operands of a batch matmul: each of rank >= 2, the inner dimensions
// agree, and the batch dimensions agree (`broadcast` = 0) or broadcast
// against each other (`broadcast` = 1).
class Tarsel_BatchMatmulOperandsAgree<bit broadcast>
    : PredOpTrait<"number of dims >=2 and last dim of operand 0 equals second last dim of operand 1",
                  CPred<"::mlir::tarsel::batchMatmulOperandsAgree(&$_op, "
                        # !if(broadcast, "true", "false") # ")">>;

#endif // TARSEL_TARSEL_CONSTRAINTS_TD
