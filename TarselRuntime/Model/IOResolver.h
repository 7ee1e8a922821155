#pragma once
// Turns the values a caller names into the operand lists of one binding:
// one slot per input and one per result, in the descriptor's orders. Absent
// values are allocated where the options and the binding allow it; results
// whose declared type is dynamic are allocated with the type that the
// function's type-inference entry computes; an encoding function gets a
// compute stream.
//
// The resolver carries the function state while it works. A constructor
// that fails throws StateReturningError with the state; after construction
// the state stays in the resolver until the caller takes it back.

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/NamedMutableViews.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Model/InferenceFunctionState.h"
#include "TarselRuntime/Model/InferenceOptions.h"
#include "TarselRuntime/Program/ComputeStream.h"
#include "TarselRuntime/Program/OperandType.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TarselRuntime {

class IOResolver {
public:
  /// Asked for the value of one declared name; none leaves the slot empty.
  using ValueProvider = InferenceValueProvider;

  /// From named values (the outputs with the state views merged in). An
  /// unknown name is refused with TarselError (invalidValue) "<name> is not
  /// a declared input of this function." or "... output ...", inputs first.
  IOResolver(const InferenceNameMap<Operand> &inputs, const InferenceNameMap<Operand> &outputs,
             InferenceFunctionState state, std::shared_ptr<ComputeStream> computeStream, InferenceOptions options);
  /// From providers, asked once per declared input, then once per result.
  /// Absent inputs and `inout` results with a static type may be allocated.
  IOResolver(InferenceFunctionState state, InferenceOptions options, const ValueProvider &inputProvider,
             const ValueProvider &outputProvider);

  /// Fills the empty input slots (or refuses them with TarselError
  /// (missingValue) naming the input) and supplies the compute stream of an
  /// encoding function.
  void resolveInputs();
  /// Fills the result slots that need storage before execution; `return`
  /// results without a view stay empty for the kernels to produce.
  void resolveOutputs();

  /// The descriptor of result `index` as the type-inference entry computes
  /// it; the entry runs once per resolver.
  InferenceValue::Descriptor inferredOutputDescriptor(std::size_t index);

  std::vector<Register> &inputOperands() noexcept { return inputOperands_; }
  std::vector<Register> &outputOperands() noexcept { return outputOperands_; }
  const std::shared_ptr<ComputeStream> &computeStream() const noexcept { return computeStream_; }
  const InferenceOptions &options() const noexcept { return options_; }
  InferenceFunctionState &state() noexcept { return state_; }

private:
  InferenceValue allocate(const InferenceValue::Descriptor &descriptor) const;
  ArgumentIntent intentOf(std::size_t output) const;

  std::vector<Register> inputOperands_;
  std::vector<Register> outputOperands_;
  std::shared_ptr<ComputeStream> computeStream_;
  std::optional<std::vector<OperandType>> inferredOutputTypes_;
  bool allowsImplicitInputAllocation_ = false;
  bool allowsImplicitInoutAllocation_ = false;
  InferenceOptions options_;
  InferenceFunctionState state_;
};

/// Runs the executable's type-inference entry on the types of `inputs` and
/// of the `inout` results in `inoutOutputs`, and returns one type per result;
/// none when the executable has no type-inference entry. The run is profiled
/// as the executable's type-inference phase (Executable::runInferType). A
/// result register left without a type is refused with TarselError
/// (invalidValue).
std::optional<std::vector<OperandType>> inferOutputTypes(std::span<const Register> inputs,
                                                         std::span<const Register> inoutOutputs,
                                                         ExecutableState &executableState,
                                                         const Executable &executable);

} // namespace TarselRuntime
