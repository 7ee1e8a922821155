#pragma once
// Callable: what a call-table entry runs when a program calls a kernel. It
// is one kernel closure wrapped in one of fifteen kinds; the kind fixes the
// closure's signature, the operand views and context the kernel receives
// and the executable phase it serves. Kernels of the newer interface
// (Kernel::Inputs/Outputs), of the register interface (BoundOperands,
// MutableBoundOperands) and of the owned interface (OwnedInputs,
// OwnedOutputs) all become Callables, so the interpreter calls every kernel
// alike: invoke() with an InvocationContext, or invokeAsync() for a kernel
// that may suspend.
//
// The kinds and their closure signatures are one table
// (CallableSignature<K>); a Callable holds a std::variant with one
// alternative per kind, each a shared closure, so copying a Callable shares
// its closure.
//
// Kernel state: initialize (and ownedInitialize) returns a state object,
// which is stored as a `custom` operand in the call's single output
// register. reshape, prepare and ownedPrepare take it from there in-out and
// store it back. Value-inference kinds receive it as the kernelState of
// their context when the symbol's first declared operand (after a compute
// stream) has the type "Context" and the call's first remaining input holds
// a custom object; that input is then taken off the list the kernel sees.
//
// Contexts: every closure borrows its context (Kernel::ExecutionContext,
// ExecutionContext or OwnedExecutionContext) by const reference, valid
// until the closure returns; a suspending closure's stays valid while the
// kernel holds its completion. Within a run, the newer and the register
// interface's context is the run's, re-pointed at the call
// (InvocationContext::runContexts), so a kernel keeps a copy of whatever it
// needs afterwards; an owned context is made for each call from the run's.

#include "TarselRuntime/Kernel/BoundOperands.h"
#include "TarselRuntime/Kernel/ExecutionContext.h"
#include "TarselRuntime/Kernel/InvocationContext.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Kernel/OwnedMirrors.h"
#include "TarselRuntime/Program/ComputeStream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

namespace TarselRuntime {

/// The fifteen kinds of Callable, in their fixed order.
enum class CallableKind : uint8_t {
  inferValue,
  inferType,
  suspendingInferValue,
  initialize,
  reshape,
  prepare,
  encode,
  deprecatedInferValue,
  deprecatedInferType,
  deprecatedEncodingInferValue,
  ownedInferValue,
  ownedInferType,
  ownedPrepare,
  ownedInitialize,
  ownedEncodingInferValue,
};

inline constexpr std::size_t callableKindCount = 15;

/// The case name ("inferValue", ...).
std::string_view name(CallableKind kind) noexcept;

/// How a suspending kernel reports that it finished: with null, or with the
/// error it failed with. Called exactly once.
using KernelCompletion = std::function<void(std::exception_ptr error)>;

/// The kernel's state object, kept between phases.
using KernelState = CustomObject;
using ComputeStreamReference = std::shared_ptr<ComputeStream>;

/// The closure signature of each kind. Closures may throw; the error
/// reaches the caller of invoke() unchanged.
template <CallableKind K> struct CallableSignature;

// Newer interface.
template <> struct CallableSignature<CallableKind::inferValue> {
  using type = void(Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &);
};
template <> struct CallableSignature<CallableKind::inferType> {
  using type = void(Kernel::InputTypes, Kernel::OutputTypes, const Kernel::ExecutionContext &);
};
/// The closure starts the work and returns; it calls the completion once
/// when the work has finished (possibly before returning, possibly on
/// another thread). Throwing instead of calling the completion reports a
/// failure to start. The context stays valid while the kernel holds the
/// completion (or a copy of it), so work that finishes later may read it.
template <> struct CallableSignature<CallableKind::suspendingInferValue> {
  using type = void(Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &, KernelCompletion);
};
template <> struct CallableSignature<CallableKind::encode> {
  using type = void(const ComputeStreamReference &, Kernel::Inputs, Kernel::Outputs,
                    const Kernel::ExecutionContext &);
};
// Register interface.
template <> struct CallableSignature<CallableKind::initialize> {
  using type = KernelState(BoundOperands, const ExecutionContext &);
};
template <> struct CallableSignature<CallableKind::reshape> {
  using type = void(OperandTypes, const ExecutionContext &, KernelState &);
};
template <> struct CallableSignature<CallableKind::prepare> {
  using type = void(BoundOperands, const ExecutionContext &, KernelState &);
};
template <> struct CallableSignature<CallableKind::deprecatedInferValue> {
  using type = void(BoundOperands, MutableBoundOperands, const ExecutionContext &);
};
template <> struct CallableSignature<CallableKind::deprecatedInferType> {
  using type = void(OperandTypes, TypeInferenceResult, const ExecutionContext &);
};
template <> struct CallableSignature<CallableKind::deprecatedEncodingInferValue> {
  using type = void(const ComputeStreamReference &, BoundOperands, MutableBoundOperands,
                    const ExecutionContext &);
};
// Owned interface.
template <> struct CallableSignature<CallableKind::ownedInferValue> {
  using type = void(const OwnedInputs &, OwnedOutputs &, const OwnedExecutionContext &);
};
template <> struct CallableSignature<CallableKind::ownedInferType> {
  using type = void(const OwnedInputTypes &, OwnedOutputTypes &, const OwnedExecutionContext &);
};
template <> struct CallableSignature<CallableKind::ownedPrepare> {
  using type = void(const OwnedInputs &, const OwnedExecutionContext &, KernelState &);
};
template <> struct CallableSignature<CallableKind::ownedInitialize> {
  using type = KernelState(const OwnedInputs &, const OwnedExecutionContext &);
};
template <> struct CallableSignature<CallableKind::ownedEncodingInferValue> {
  using type = void(const ComputeStreamReference &, const OwnedInputs &, OwnedOutputs &,
                    const OwnedExecutionContext &);
};

template <CallableKind K> using CallableClosure = std::function<typename CallableSignature<K>::type>;

namespace detail {
/// One alternative of Callable's variant: the shared closure of kind K.
template <CallableKind K> struct CallableCase {
  static constexpr CallableKind kind = K;
  std::shared_ptr<const CallableClosure<K>> closure;
};

template <class Indices> struct CallableCases;
template <std::size_t... I> struct CallableCases<std::index_sequence<I...>> {
  using type = std::variant<CallableCase<static_cast<CallableKind>(I)>...>;
};
} // namespace detail

class Callable {
public:
  using Kind = CallableKind;

  /// The callable of kind K around `closure`, which must not be empty
  /// (std::invalid_argument).
  template <Kind K> static Callable make(CallableClosure<K> closure) {
    if (!closure)
      throw std::invalid_argument("A callable needs a kernel closure.");
    return Callable(Storage(std::in_place_index<static_cast<std::size_t>(K)>,
                            detail::CallableCase<K>{
                                std::make_shared<const CallableClosure<K>>(std::move(closure))}));
  }

  Kind kind() const noexcept { return static_cast<Kind>(storage_.index()); }
  /// The closure when the callable is of kind K, else null.
  template <Kind K> const CallableClosure<K> *closure() const noexcept {
    const auto *found = std::get_if<static_cast<std::size_t>(K)>(&storage_);
    return found ? found->closure.get() : nullptr;
  }

  /// Runs the kernel synchronously as its kind says. Errors of the kernel
  /// propagate unchanged; outputs it wrote stay written. A suspending
  /// kernel is refused (KernelError naming the symbol), as are a
  /// state-bearing kind with other than one output and an encoding kind
  /// whose first input is no compute stream; the kernel is not called then.
  void invoke(const InvocationContext &context) const;

  /// Starts a suspending kernel; `completion` runs exactly once, when the
  /// kernel has finished, with null or its error (a failure to start
  /// included). Any other kind is refused by throwing KernelError before
  /// anything starts; `completion` is not called then. The context's
  /// register bank and register-number lists must stay alive until
  /// `completion` runs.
  void invokeAsync(const InvocationContext &context, KernelCompletion completion) const;

private:
  using Storage = detail::CallableCases<std::make_index_sequence<callableKindCount>>::type;
  explicit Callable(Storage storage) : storage_(std::move(storage)) {}

  Storage storage_;
};

static_assert(std::variant_size_v<detail::CallableCases<std::make_index_sequence<callableKindCount>>::type> ==
              callableKindCount);

} // namespace TarselRuntime
