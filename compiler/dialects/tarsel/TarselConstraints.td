//===- TarselConstraints.td - type constraints of the model dialect -------===//
//
// The element-type sets of the dialect's tensors. Each distinct message has
// exactly one constraint here; names that other code uses for the same set
// are aliases of it.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_TARSEL_CONSTRAINTS_TD
#define TARSEL_TARSEL_CONSTRAINTS_TD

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
// from `allowed`. The layout check runs with the op, so its own report lands
// on the op before the constraint's message; the element type is looked at
// only when the layout passes. `rankPred` and `rankPrefix` restrict the rank
// and are tested before the layout.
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

// Fixed rank.
def Tarsel_IndexTensor0D : Tarsel_TensorOfRank<0, [Tarsel_IndexElement]>;
def Tarsel_BoolTensor0D : Tarsel_TensorOfRank<0, [Tarsel_Bool]>;
def Tarsel_IndexTensor1D : Tarsel_TensorOfRank<1, [Tarsel_IndexElement]>;
def Tarsel_UInt16Or32Tensor1D : Tarsel_TensorOfRank<1, [UI<16>, UI<32>]>;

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

//===----------------------------------------------------------------------===//
// Predicates between operands and results
//===----------------------------------------------------------------------===//

def Tarsel_ResultElementTypeMatchesInput
    : PredOpTrait<"Result 0 element type must match element type of operand 0.",
                  TCresVTEtIsSameAsOpBase<0, 0>>;

def Tarsel_ResultShapeMatchesInput
    : PredOpTrait<"Result 0 and operand 0 must have the same shape.",
                  CPred<"::mlir::tarsel::resultShapeMatchesOperand(&$_op, 0, 0)">>;

def Tarsel_OperandsHaveSameElementType
    : PredOpTrait<"Operands should have same element type.",
                  TCopVTEtAreSameAt<[0, 1]>>;

def Tarsel_OperandsHaveSameShape
    : PredOpTrait<"Operands should have same shape.",
                  CPred<"::mlir::tarsel::operandsHaveSameShape(&$_op, {0, 1})">>;

def Tarsel_ResultComponentMatchesInput
    : PredOpTrait<"Result 0 and operand 0 must have the same inner element type.",
                  CPred<"::mlir::tarsel::resultComponentMatchesOperand(&$_op, 0, 0)">>;

#endif // TARSEL_TARSEL_CONSTRAINTS_TD
