#pragma once
// Kernel bindings: a kernel handed to the runtime as a phase closure,
// wrapped as the Callable a call-table entry invokes.
//
// Kernel::Binding is what kernel resolution returns for a symbol; it makes
// the two kinds of the newer interface directly. KernelBinding makes the
// Callable of every other kind from a closure of the register or owned
// interface, and is handed to the call table as a Kernel::Binding.

#include "TarselRuntime/Kernel/Callable.h"

#include <utility>

namespace TarselRuntime {

namespace Kernel {

struct Binding {
  Callable callable;

  /// A binding of kind inferValue.
  static Binding inferValue(CallableClosure<CallableKind::inferValue> closure) {
    return {Callable::make<CallableKind::inferValue>(std::move(closure))};
  }
  /// A binding of kind inferType.
  static Binding inferType(CallableClosure<CallableKind::inferType> closure) {
    return {Callable::make<CallableKind::inferType>(std::move(closure))};
  }
};

} // namespace Kernel

class KernelBinding {
public:
  explicit KernelBinding(Callable callable) : callable_(std::move(callable)) {}

  // Register interface.
  /// (BoundOperands, MutableBoundOperands, ExecutionContext): deprecatedInferValue.
  static KernelBinding inferValue(CallableClosure<CallableKind::deprecatedInferValue> closure) {
    return make<CallableKind::deprecatedInferValue>(std::move(closure));
  }
  /// (OperandTypes, TypeInferenceResult, ExecutionContext): deprecatedInferType.
  static KernelBinding inferType(CallableClosure<CallableKind::deprecatedInferType> closure) {
    return make<CallableKind::deprecatedInferType>(std::move(closure));
  }
  /// (ComputeStream, BoundOperands, MutableBoundOperands, ExecutionContext):
  /// deprecatedEncodingInferValue.
  static KernelBinding encodingInferValue(CallableClosure<CallableKind::deprecatedEncodingInferValue> closure) {
    return make<CallableKind::deprecatedEncodingInferValue>(std::move(closure));
  }
  /// (BoundOperands, ExecutionContext) -> the new state object.
  static KernelBinding initialize(CallableClosure<CallableKind::initialize> closure) {
    return make<CallableKind::initialize>(std::move(closure));
  }
  /// (OperandTypes, ExecutionContext, state in-out).
  static KernelBinding reshape(CallableClosure<CallableKind::reshape> closure) {
    return make<CallableKind::reshape>(std::move(closure));
  }
  /// (BoundOperands, ExecutionContext, state in-out).
  static KernelBinding prepare(CallableClosure<CallableKind::prepare> closure) {
    return make<CallableKind::prepare>(std::move(closure));
  }

  // Owned interface.
  static KernelBinding ownedInferValue(CallableClosure<CallableKind::ownedInferValue> closure) {
    return make<CallableKind::ownedInferValue>(std::move(closure));
  }
  static KernelBinding ownedInferType(CallableClosure<CallableKind::ownedInferType> closure) {
    return make<CallableKind::ownedInferType>(std::move(closure));
  }
  static KernelBinding ownedPrepare(CallableClosure<CallableKind::ownedPrepare> closure) {
    return make<CallableKind::ownedPrepare>(std::move(closure));
  }
  static KernelBinding ownedInitialize(CallableClosure<CallableKind::ownedInitialize> closure) {
    return make<CallableKind::ownedInitialize>(std::move(closure));
  }
  static KernelBinding ownedEncodingInferValue(CallableClosure<CallableKind::ownedEncodingInferValue> closure) {
    return make<CallableKind::ownedEncodingInferValue>(std::move(closure));
  }

  const Callable &callable() const noexcept { return callable_; }
  /// The binding as kernel resolution hands it to the call table.
  operator Kernel::Binding() const { return Kernel::Binding{callable_}; }

private:
  template <CallableKind K> static KernelBinding make(CallableClosure<K> closure) {
    return KernelBinding(Callable::make<K>(std::move(closure)));
  }

  Callable callable_;
};

} // namespace TarselRuntime
