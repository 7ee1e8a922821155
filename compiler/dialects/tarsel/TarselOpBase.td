//===- TarselOpBase.td - shared classes of the dialect's ops --------------===//
//
// What every op family of the model dialect builds on: the dialect, its
// types, interfaces and constraints, and the op classes that several
// families share. Each family file `<Family>Ops.td` includes this file and
// nothing of another family.
//
// Traits are listed in registration order: MLIR verifies them in that order,
// so the order fixes which message an op that breaks several rules gets.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_TARSEL_OP_BASE_TD
#define TARSEL_TARSEL_OP_BASE_TD

include "TarselTypes.td"
include "TarselInterfaces.td"
include "TarselConstraints.td"
include "mlir/Interfaces/InferTypeOpInterface.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

//===----------------------------------------------------------------------===//
// Type inference
//===----------------------------------------------------------------------===//

// Result types come from the op's own `inferReturnTypes` and declared result
// types are refined by the op's own `refineReturnTypes`.
def Tarsel_OwnTypeInference
    : DeclareOpInterfaceMethods<InferTypeOpInterface, ["refineReturnTypes"]>;

// Result types come from the op's own `inferReturnTypes`; declared result
// types must equal them (MLIR's standard refinement).
def Tarsel_OwnInferenceExactRefinement
    : DeclareOpInterfaceMethods<InferTypeOpInterface>;

//===----------------------------------------------------------------------===//
// Op forms
//===----------------------------------------------------------------------===//

// One tensor in, one tensor out. `outputName` names the result `output`
// instead of `result`.
class Tarsel_SingleOperandOp<string mnemonic, TypeConstraint inputType,
                             TypeConstraint resultType, list<Trait> traits,
                             bit outputName = 0>
    : Tarsel_Op<mnemonic, traits> {
  let arguments = (ins inputType:$input);
  let results = !if(outputName, (outs resultType:$output),
                                (outs resultType:$result));
}

// The arrow form: `%r = tarsel.op %x : tensor<..> -> tensor<..> {attrs}`.
class Tarsel_ArrowFormOp<string mnemonic, TypeConstraint inputType,
                         TypeConstraint resultType, list<Trait> traits,
                         bit outputName = 0>
    : Tarsel_SingleOperandOp<mnemonic, inputType, resultType, traits,
                             outputName> {
  let assemblyFormat = "$input `:` type($input) `->` type(results) attr-dict";
}

// The functional-type form: `%r = tarsel.op %x attributes {..} : (..) -> ..`.
class Tarsel_FunctionalFormOp<string mnemonic, TypeConstraint inputType,
                              TypeConstraint resultType, list<Trait> traits,
                              bit outputName = 0>
    : Tarsel_SingleOperandOp<mnemonic, inputType, resultType, traits,
                             outputName> {
  let assemblyFormat =
      "operands attr-dict-with-keyword `:` functional-type(operands, results)";
}

// Traits of the plain elementwise ops, after any interface of their own.
defvar Tarsel_PureElementwise = [Pure, Elementwise, SameOperandsAndResultShape];

#endif // TARSEL_TARSEL_OP_BASE_TD
