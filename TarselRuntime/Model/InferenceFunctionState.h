#pragma once
// The mutable half of a loaded inference function, one per call in flight:
// the executable, its per-state data (call table, context, registers), the
// compute stream made for an encoding function, the function's descriptor
// and the input types the reshape phase last ran for.
//
// A state is moved, never copied: it lives in its function's pool, in one
// running call, or inside a bound function. Dropping it releases its fields
// and does not give it back to any pool.

#include "TarselRuntime/Arrays/NDArrayLayout.h"
#include "TarselRuntime/Arrays/NDArrayPool.h"
#include "TarselRuntime/Execution/Executable.h"
#include "TarselRuntime/Execution/ExecutableState.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/NamedMutableViews.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Model/InferenceFunctionDescriptor.h"
#include "TarselRuntime/Model/InferenceOptions.h"
#include "TarselRuntime/Model/NamedInputs.h"
#include "TarselRuntime/Program/ComputeStream.h"
#include "TarselRuntime/Program/OperandType.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TarselRuntime {

class BoundInferenceFunction;

/// Asked for the value of one declared name and its type; none leaves the
/// value absent. May throw.
using InferenceValueProvider =
    std::function<std::optional<InferenceValue>(const std::string &name, const InferenceValue::Descriptor &type)>;

class InferenceFunctionState {
public:
  InferenceFunctionState(std::shared_ptr<const Executable> executable,
                         std::shared_ptr<ExecutableState> executableState, InferenceFunctionDescriptor descriptor);

  InferenceFunctionState(InferenceFunctionState &&) noexcept = default;
  InferenceFunctionState &operator=(InferenceFunctionState &&) noexcept = default;
  InferenceFunctionState(const InferenceFunctionState &) = delete;
  InferenceFunctionState &operator=(const InferenceFunctionState &) = delete;

  const std::shared_ptr<const Executable> &executable() const noexcept { return executable_; }
  const std::shared_ptr<ExecutableState> &executableState() const noexcept { return executableState_; }
  const InferenceFunctionDescriptor &descriptor() const noexcept { return descriptor_; }
  /// Made by the first binding of an encoding function, then reused.
  const std::shared_ptr<ComputeStream> &cachedComputeStream() const noexcept { return cachedComputeStream_; }
  void setCachedComputeStream(std::shared_ptr<ComputeStream> stream) noexcept {
    cachedComputeStream_ = std::move(stream);
  }
  /// One entry per input: the type the reshape phase last ran with, or
  /// none. Empty until the first reshape decision.
  const std::vector<std::optional<OperandType>> &currentOperandTypes() const noexcept {
    return currentOperandTypes_;
  }

  /// Runs the reshape phase for the named input types when any of them
  /// differs from the types the phase last ran with. Names that are not
  /// inputs are ignored. Nothing happens when the executable has no reshape
  /// phase or its function takes no context. The new types are kept only
  /// when the phase succeeds, so a failed reshape is tried again by the next
  /// call with the same types; its error is thrown.
  void reshape(const InferenceNameMap<InferenceValue::Descriptor> &types);

  /// The same check for the values about to be bound, one optional operand
  /// per input in input order (arrays and images only; anything else is
  /// refused with TarselError (invalidValue) "Cannot convert operand of
  /// type <kind> to ValueDescriptor").
  void reshapeIfNeeded(std::span<const Register> inputOperands);

  /// Binds the operands (one optional operand per input and per result, in
  /// the descriptor's orders) into this state's registers, reshaping and
  /// preparing as needed. Consumes the state; any failure throws
  /// StateReturningError carrying the state and the underlying error.
  BoundInferenceFunction bind(std::vector<Register> inputOperands, std::vector<Register> outputOperands,
                              std::shared_ptr<ComputeStream> computeStream, InferenceOptions options) &&;

  /// Binds values that the providers give by name (an absent provider
  /// gives nothing): absent inputs and results of a static type are
  /// allocated. Consumes the state; every failure, resolution included,
  /// throws StateReturningError carrying the state.
  BoundInferenceFunction bindValues(const InferenceValueProvider &inputProvider = {},
                                    const InferenceValueProvider &outputProvider = {}) &&;

  /// What one call of bindAndRun produced: the outputs that had no caller
  /// view, by name, and the compute stream the call used.
  struct CallResult {
    InferenceNameMap<Operand> outputs;
    std::shared_ptr<ComputeStream> computeStream;
  };

  /// Checks the names, resolves them into operands, binds, executes and
  /// unbinds. On failure the state is intact here (the registers hold what
  /// execution left) and the underlying error is thrown.
  CallResult bindAndRun(const InferenceFunctionInputs &inputs, InferenceFunctionMutableViews states,
                        InferenceFunctionMutableViews outputViews, InferenceOptions options,
                        std::shared_ptr<ComputeStream> computeStream);

  /// A new value for the result at `output` of the static type `type`, as
  /// InferenceValue::allocate makes it. A dense array from `pool` takes the
  /// layout this state worked out for that result on its first call.
  Operand allocateResult(std::size_t output, const InferenceValue::Descriptor &type, bool contiguous,
                         const std::shared_ptr<NDArrayPool> &pool);

private:
  /// Runs reshape with `values` as the inputs when `types` differs from the
  /// cached types; stores `types` after success.
  void reshapeTo(std::vector<std::optional<OperandType>> types, std::span<const Register> values);
  bool reshapes() const;

  std::shared_ptr<const Executable> executable_;
  std::shared_ptr<ExecutableState> executableState_;
  std::shared_ptr<ComputeStream> cachedComputeStream_;
  InferenceFunctionDescriptor descriptor_;
  std::vector<std::optional<OperandType>> currentOperandTypes_;
  /// Per result: the dense layout and byte count of its static type.
  struct ResultLayout {
    NDArrayLayout layout;
    int64_t byteCount;
  };
  std::vector<std::optional<ResultLayout>> resultLayouts_;
};

} // namespace TarselRuntime
