#pragma once
// A function state tied to the operands of one call. Binding loads the
// caller's values into the state's register file, decides which of them
// need a compliant copy (a value whose layout the function does not accept
// is copied into a fresh array before each run, and an output written into
// such an array is copied back into the caller's view after it), and runs
// the reshape and prepare phases. The bound function can then be run any
// number of times; the caller may write new input values through input()
// between runs. unbind() hands the state back.
//
// Register layout of a call: register 0 holds the state's context when the
// function takes one, register 1 the compute stream of an encoding function;
// the inputs follow in input order, and the results start at the function's
// operand count, in result order.

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Model/InferenceFunctionDescriptor.h"
#include "TarselRuntime/Model/InferenceFunctionState.h"
#include "TarselRuntime/Model/InferenceOptions.h"
#include "TarselRuntime/Program/ComputeStream.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TarselRuntime {

class BoundInferenceFunction {
public:
  /// Names paired with the bound operand slots; valid while the bound
  /// function is neither moved nor unbound.
  struct NamedSlots {
    std::span<const std::string> names;
    std::span<Register> values;
  };

  BoundInferenceFunction(BoundInferenceFunction &&) noexcept = default;
  BoundInferenceFunction &operator=(BoundInferenceFunction &&) noexcept = default;
  BoundInferenceFunction(const BoundInferenceFunction &) = delete;
  BoundInferenceFunction &operator=(const BoundInferenceFunction &) = delete;

  InferenceFunctionDescriptor descriptor() const { return state_.descriptor(); }
  NamedSlots mutableInputs();
  NamedSlots mutableOutputs();

  /// The in-out view of the bound input `name`; none for an unknown name or
  /// an empty slot.
  std::optional<InferenceValue::MutableView> input(std::string_view name) const;
  /// The read view of the result `name`; none for an unknown name or a
  /// result without a value yet.
  std::optional<InferenceValue::View> output(std::string_view name) const;

  bool requiresInputCopies() const noexcept { return requiresInputCopies_; }
  bool requiresOutputCopies() const noexcept { return requiresOutputCopies_; }
  const std::shared_ptr<ComputeStream> &computeStream() const noexcept { return computeStream_; }

  /// Runs the function once on the bound values: input copies, the main
  /// entry, collection of the results the kernels produced, output copies.
  /// Every run refreshes the `return` results with what that run produced.
  /// Errors of the run pass up; the bound function stays usable.
  void execute();
  /// execute(), then the completion check of an encoding function (all
  /// encoded work has finished when execute returns).
  void run();

  /// Ends the binding and returns the state.
  InferenceFunctionState unbind() &&;
  /// Ends the binding, keeping the result slots for the caller.
  InferenceFunctionState unbind(std::vector<Register> &outputOperands) &&;

private:
  friend class InferenceFunctionState;

  BoundInferenceFunction(InferenceFunctionState state, std::vector<Register> inputOperands,
                         std::vector<Register> outputOperands, InferenceOptions options,
                         std::shared_ptr<ComputeStream> computeStream);

  /// Loads the registers and decides the copies; refuses values that cannot
  /// be used (TarselError, invalidValue).
  void setupRegisters();
  void performRequiredInputCopies();
  void performRequiredOutputCopies();
  /// The input registers, from the first one after the hidden leading
  /// arguments.
  std::span<const Register> inputRegisters() const;
  std::span<const Register> outputRegisters() const;
  std::optional<ArgumentIntent> intentOf(std::size_t output) const;

  InferenceFunctionState state_;
  std::vector<Register> inputOperands_;
  std::vector<Register> outputOperands_;
  /// Slots that the last run filled with a `return` result (not the
  /// caller's views); refreshed by every run.
  std::vector<bool> collectedReturns_;
  InferenceOptions options_;
  bool requiresInputCopies_ = false;
  bool requiresOutputCopies_ = false;
  std::shared_ptr<ComputeStream> computeStream_;
  int64_t leadingRegisters_ = 0;
  int64_t firstOutputRegister_ = 0;
};

} // namespace TarselRuntime
