#include "tests/unit/TarselRuntime/KernelCallFixture.h"

namespace TarselRuntimeTests {

using namespace TarselRuntime;
using K = CallableKind;

namespace {
void enter(Probe &p) {
  p.called = true;
  if (p.error)
    throw *p.error;
}
void touch(const OperandList &inputs, Probe &p) {
  p.inputCount = inputs.count();
  if (inputs.count() > 0)
    p.inputWasType = TarselRuntime::detail::arrayTypeOf(inputs[0]) != nullptr;
}
void touch(const TarselRuntime::detail::OwnedArrayList &inputs, Probe &p) {
  p.inputCount = inputs.count();
  if (inputs.count() > 0)
    (void)inputs.references()[0];
}
} // namespace

Callable probeCallable(CallableKind kind, Probe &probe) {
  Probe *p = &probe;
  switch (kind) {
  case K::inferValue:
    return Callable::make<K::inferValue>([p](Kernel::Inputs in, Kernel::Outputs, const Kernel::ExecutionContext &c) {
      enter(*p);
      touch(in.operands(), *p);
      p->receivedState = c.kernelState();
    });
  case K::inferType:
    return Callable::make<K::inferType>([p](Kernel::InputTypes in, Kernel::OutputTypes, const Kernel::ExecutionContext &) {
      enter(*p);
      touch(in.operands(), *p);
    });
  case K::suspendingInferValue:
    return Callable::make<K::suspendingInferValue>(
        [p](Kernel::Inputs in, Kernel::Outputs, const Kernel::ExecutionContext &c, KernelCompletion done) {
          enter(*p);
          touch(in.operands(), *p);
          p->receivedState = c.kernelState();
          done(nullptr);
        });
  case K::initialize:
    return Callable::make<K::initialize>([p](BoundOperands in, const ExecutionContext &) {
      enter(*p);
      touch(in.operands(), *p);
      return p->nextState;
    });
  case K::reshape:
    return Callable::make<K::reshape>([p](OperandTypes in, const ExecutionContext &, KernelState &state) {
      enter(*p);
      touch(in.operands(), *p);
      p->receivedState = state;
      state = p->nextState;
    });
  case K::prepare:
    return Callable::make<K::prepare>([p](BoundOperands in, const ExecutionContext &, KernelState &state) {
      enter(*p);
      touch(in.operands(), *p);
      p->receivedState = state;
      state = p->nextState;
    });
  case K::encode:
    return Callable::make<K::encode>(
        [p](const ComputeStreamReference &s, Kernel::Inputs in, Kernel::Outputs, const Kernel::ExecutionContext &c) {
          enter(*p);
          touch(in.operands(), *p);
          p->stream = s;
          p->receivedState = c.kernelState();
        });
  case K::deprecatedInferValue:
    return Callable::make<K::deprecatedInferValue>(
        [p](BoundOperands in, MutableBoundOperands, const ExecutionContext &c) {
          enter(*p);
          touch(in.operands(), *p);
          p->receivedState = c.kernelState();
        });
  case K::deprecatedInferType:
    return Callable::make<K::deprecatedInferType>([p](OperandTypes in, TypeInferenceResult, const ExecutionContext &) {
      enter(*p);
      touch(in.operands(), *p);
    });
  case K::deprecatedEncodingInferValue:
    return Callable::make<K::deprecatedEncodingInferValue>(
        [p](const ComputeStreamReference &s, BoundOperands in, MutableBoundOperands, const ExecutionContext &c) {
          enter(*p);
          touch(in.operands(), *p);
          p->stream = s;
          p->receivedState = c.kernelState();
        });
  case K::ownedInferValue:
    return Callable::make<K::ownedInferValue>(
        [p](const OwnedInputs &in, OwnedOutputs &, const OwnedExecutionContext &c) {
          enter(*p);
          touch(in, *p);
          p->receivedState = c.kernelState();
        });
  case K::ownedInferType:
    return Callable::make<K::ownedInferType>(
        [p](const OwnedInputTypes &in, OwnedOutputTypes &, const OwnedExecutionContext &) {
          enter(*p);
          p->inputCount = in.count();
          p->inputWasType = in.count() > 0 && in.tensorRequirements(0).has_value();
        });
  case K::ownedPrepare:
    return Callable::make<K::ownedPrepare>(
        [p](const OwnedInputs &in, const OwnedExecutionContext &, KernelState &state) {
          enter(*p);
          touch(in, *p);
          p->receivedState = state;
          state = p->nextState;
        });
  case K::ownedInitialize:
    return Callable::make<K::ownedInitialize>([p](const OwnedInputs &in, const OwnedExecutionContext &) {
      enter(*p);
      touch(in, *p);
      return p->nextState;
    });
  case K::ownedEncodingInferValue:
    return Callable::make<K::ownedEncodingInferValue>(
        [p](const ComputeStreamReference &s, const OwnedInputs &in, OwnedOutputs &, const OwnedExecutionContext &c) {
          enter(*p);
          touch(in, *p);
          p->stream = s;
          p->receivedState = c.kernelState();
        });
  }
  throw std::invalid_argument("unknown callable kind");
}

} // namespace TarselRuntimeTests
