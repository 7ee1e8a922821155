//===- ExecInterfaces.td - interfaces of the execution dialect ------------===//
//
// The op interfaces through which the execution passes and the lowering to
// the program dialect treat ops alike (output intents, destination operands,
// kernels, inference invariance, escaping) and the type interface of values
// that are awaited. The checks and shared answers are in ExecInterfaces.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_INTERFACES_TD
#define TARSEL_EXEC_INTERFACES_TD

include "mlir/IR/OpBase.td"

//===----------------------------------------------------------------------===//
// Op interfaces
//===----------------------------------------------------------------------===//

def Exec_OutputIntentOpInterface : OpInterface<"OutputIntentOpInterface"> {
  let cppNamespace = "::mlir::QUIB::Compiler::Exec";
  let description = [{
    How the op produces each of its results: one import-dialect intent per
    result, in result order.
  }];
  let methods = [
    InterfaceMethod<"One `udml.intent` attribute per result, in result order.",
      "::mlir::ArrayAttr", "getOutputIntents", (ins)>,
    InterfaceMethod<[{
        The memory effects of producing result `index`, read from its intent:
        `return` allocates, `inout` reads then writes, `out` writes, the
        other intents have none. Each is on the default resource and names no
        value. `index` is below the number of results.
      }],
      "::llvm::SmallVector<::mlir::MemoryEffects::EffectInstance, 1>",
      "getResultEffects", (ins "unsigned":$index), /*methodBody=*/[{}],
      /*defaultImplementation=*/[{
        return ::mlir::QUIB::Compiler::Exec::getIntentEffects(
            $_op.getOutputIntents(), index);
      }]>,
  ];
  let verify = [{
    return ::mlir::QUIB::Compiler::Exec::verifyOutputIntentOp($_op);
  }];
}

def Exec_DPSOpInterface : OpInterface<"DPSOpInterface"> {
  let cppNamespace = "::mlir::QUIB::Compiler::Exec";
  let description = [{
    An op in destination-passing style: result i is written into its InOut
    operand i and handed back.
  }];
  let methods = [
    InterfaceMethod<[{
        The InOut operands, in result order. Where they are an operand group
        sized by `operandSegmentSizes`, inserting into or erasing from the
        range updates that size.
      }],
      "::mlir::MutableOperandRange", "getInOutsMutable", (ins)>,
  ];
  let verify = [{
    return ::mlir::QUIB::Compiler::Exec::verifyDPSOp($_op);
  }];
  // The results are compared with their InOut operands once the regions are
  // verified.
  let verifyWithRegions = 1;
}

def Exec_KernelBackedOpInterface : OpInterface<"KernelBackedOpInterface"> {
  let cppNamespace = "::mlir::QUIB::Compiler::Exec";
  let description = [{
    An op that one run-time kernel implements; the intrinsic lowering turns
    it into an `exec.call` of that kernel.
  }];
  let methods = [
    InterfaceMethod<[{
        The symbol of the kernel, or null after a reported failure.
      }],
      "::mlir::StringAttr", "getKernelName", (ins)>,
    InterfaceMethod<"Attributes the kernel call receives.",
      "::llvm::SmallVector<::mlir::NamedAttribute, 3>", "getKernelAttributes",
      (ins), /*methodBody=*/[{}], /*defaultImplementation=*/[{ return {}; }]>,
  ];
  let verify = [{
    return ::mlir::QUIB::Compiler::Exec::verifyKernelBackedOp($_op);
  }];
}

def Exec_EncodingKernelBackedOpInterface
    : OpInterface<"EncodingKernelBackedOpInterface"> {
  let cppNamespace = "::mlir::QUIB::Compiler::Exec";
  let description = [{
    A kernel-backed op whose kernel runs on a compute stream: its kernel call
    takes the enclosing compute stream in front of its inputs.
  }];
}

def Exec_ConditionallyInferenceInvariantOpInterface
    : OpInterface<"ConditionallyInferenceInvariantOpInterface"> {
  let cppNamespace = "::mlir::QUIB::Compiler::Exec";
  let description = [{
    An op that may move into context initialization when its operands are.
  }];
  let methods = [
    InterfaceMethod<[{
        True when every operand is in `invariants` and no user of a result
        lets it escape.
      }],
      "bool", "isInferenceInvariant",
      (ins "const ::llvm::DenseSet<::mlir::Value> &":$invariants),
      /*methodBody=*/[{}], /*defaultImplementation=*/[{
        return ::mlir::QUIB::Compiler::Exec::isInferenceInvariantOp(
            $_op.getOperation(), invariants);
      }]>,
  ];
}

def Exec_ConditionallyEscapingOpInterface
    : OpInterface<"ConditionallyEscapingOpInterface"> {
  let cppNamespace = "::mlir::QUIB::Compiler::Exec";
  let description = [{
    An op that may let the values it uses escape, so that their producers are
    not inference-invariant.
  }];
  let methods = [
    InterfaceMethod<"Whether the op lets its operands escape.",
      "bool", "isEscaping", (ins)>,
  ];
}

//===----------------------------------------------------------------------===//
// Type interfaces
//===----------------------------------------------------------------------===//

def Exec_AwaitableType : TypeInterface<"AwaitableType"> {
  let cppNamespace = "::mlir::QUIB::Compiler::Exec";
  let description = [{
    A value that becomes ready later; awaiting it gives a value of the
    awaited type.
  }];
  let methods = [
    InterfaceMethod<"The type of the value obtained by awaiting.",
      "::mlir::Type", "getAwaitedType", (ins)>,
  ];
}

#endif // TARSEL_EXEC_INTERFACES_TD
