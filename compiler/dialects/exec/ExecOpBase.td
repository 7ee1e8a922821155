//===- ExecOpBase.td - shared classes of the execution dialect's ops ------===//
//
// What every op family of the execution dialect builds on: the dialect, its
// types, interfaces and constraints, and the pieces that several families
// share. Each family file `<Family>Ops.td` includes this file and nothing of
// another family.
//
// Traits are listed in verification order: MLIR checks them in the order of
// the list, so the order fixes which message an op that breaks several rules
// gets.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_OP_BASE_TD
#define TARSEL_EXEC_OP_BASE_TD

include "ExecConstraints.td"
include "ExecInterfaces.td"
include "mlir/IR/SymbolInterfaces.td"
include "mlir/Interfaces/CallInterfaces.td"
include "mlir/Interfaces/ControlFlowInterfaces.td"
include "mlir/Interfaces/FunctionInterfaces.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

class Exec_Op<string mnemonic, list<Trait> traits = []>
    : Op<Exec_Dialect, mnemonic, traits>;

//===----------------------------------------------------------------------===//
// Output intents
//===----------------------------------------------------------------------===//

// `getOutputIntents` of an op that produces every result with `intent`
// (a `mlir::udml::Intent` case).
class Exec_UniformIntents<string intent> {
  code method = [{
    /// One `}] # intent # [{` intent per result.
    ::mlir::ArrayAttr getOutputIntents() {
      return ::mlir::QUIB::Compiler::Exec::getUniformIntents(
          getOperation(), ::mlir::udml::Intent::}] # intent # [{);
    }
  }];
}

#endif // TARSEL_EXEC_OP_BASE_TD
