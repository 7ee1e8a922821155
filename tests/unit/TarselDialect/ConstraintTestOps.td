//===- ConstraintTestOps.td - test-only ops of the model dialect ----------===//
//
// Ops that exist only in the model-dialect tests: each carries constraints of
// TarselConstraints.td with the positions and messages that later op
// families need, so the constraints are tested before a family uses them.
// They are added to the dialect of a test's context only (ConstraintTestOps.h).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_CONSTRAINT_TEST_OPS_TD
#define TARSEL_CONSTRAINT_TEST_OPS_TD

include "TarselOpBase.td"

// Positions as in `tarsel.where`: a condition, then two values of one type.
def TarselTest_WhereLikeTestOp
    : Tarsel_Op<"test.where_like",
                [Tarsel_OperandsHaveSameElementType<[1, 2]>,
                 Tarsel_OperandsHaveSameShape<[1, 2],
                     "Operand 1 and operand 2 must have the same shape.">,
                 Tarsel_ResultElementTypeMatchesInput<0, 1>,
                 Tarsel_ResultShapeMatchesInput<0, 2>]> {
  let arguments = (ins AnyType:$condition, AnyType:$lhs, AnyType:$rhs);
  let results = (outs AnyType:$result);
}

// Positions as in `tarsel.reduce_index`.
def TarselTest_ReduceIndexLikeTestOp
    : Tarsel_Op<"test.reduce_index_like",
                [Tarsel_OperandsHaveSameElementType<[0, 2]>,
                 Tarsel_ResultElementTypeMatchesInput<0, 3>]> {
  let arguments = (ins AnyType:$input, AnyType:$axis, AnyType:$init,
                       AnyType:$index);
  let results = (outs AnyType:$result);
}

// Positions as in `tarsel.quantize`, with a message of the op's own.
def TarselTest_QuantizeLikeTestOp
    : Tarsel_Op<"test.quantize_like",
                [Tarsel_OperandsHaveSameShape<[1, 2, 3]>,
                 Tarsel_OperandsHaveSameElementType<[1, 2, 3],
                     "scale, zero point and bias must have one element type">]> {
  let arguments = (ins AnyType:$input, AnyType:$scale, AnyType:$zeroPoint,
                       AnyType:$bias);
}

// A Tarsel tensor as one choice of several.
def TarselTest_OneOfTestOp : Tarsel_Op<"test.one_of"> {
  let arguments = (ins Tarsel_AnyTypeOf<[Tarsel_FloatTensor, TensorOf<[F32]>]>:$input);
}

// The kinds with descriptions of their own.
def TarselTest_KindsTestOp : Tarsel_Op<"test.kinds"> {
  let arguments = (ins Tarsel_ImageValue:$image, Tarsel_HandleValue:$handle,
                       Tarsel_TokenValue:$token);
}

#endif // TARSEL_CONSTRAINT_TEST_OPS_TD
