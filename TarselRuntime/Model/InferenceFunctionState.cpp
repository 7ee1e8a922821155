#include "TarselRuntime/Model/InferenceFunctionState.h"

#include "TarselRuntime/Execution/OutputTypeInference.h"
#include "TarselRuntime/Model/BoundInferenceFunction.h"
#include "TarselRuntime/Model/IOResolver.h"
#include "TarselRuntime/Model/StateReturningError.h"
#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>
#include <stdexcept>

namespace TarselRuntime {

const char *StateReturningError::what() const noexcept {
  try {
    if (error_)
      std::rethrow_exception(error_);
  } catch (const std::exception &error) {
    return error.what();
  } catch (...) {
  }
  return "A function state was handed back after a failure.";
}

InferenceFunctionState::InferenceFunctionState(std::shared_ptr<const Executable> executable,
                                               std::shared_ptr<ExecutableState> executableState,
                                               InferenceFunctionDescriptor descriptor)
    : executable_(std::move(executable)), executableState_(std::move(executableState)),
      descriptor_(std::move(descriptor)) {
  if (!executable_ || !executableState_)
    throw std::invalid_argument("A function state needs an executable and its state.");
}

bool InferenceFunctionState::reshapes() const {
  return executable_->reshape().has_value() && executable_->takesContext();
}

void InferenceFunctionState::reshape(const InferenceNameMap<InferenceValue::Descriptor> &types) {
  if (!reshapes())
    return;
  const std::vector<std::string> &names = descriptor_.inputNames();
  if (currentOperandTypes_.empty())
    currentOperandTypes_.assign(names.size(), std::nullopt);
  std::vector<std::optional<OperandType>> next = currentOperandTypes_;
  std::vector<Register> values(names.size());
  bool changed = false;
  for (const auto &[name, descriptor] : types) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
      continue;
    const auto j = static_cast<std::size_t>(found - names.begin());
    OperandType type = descriptor.operandType();
    values[j] = Operand(type);
    if (!next[j] || !(*next[j] == type)) {
      next[j] = std::move(type);
      changed = true;
    }
  }
  if (changed)
    reshapeTo(std::move(next), values);
}

void InferenceFunctionState::reshapeIfNeeded(std::span<const Register> inputOperands) {
  if (!reshapes())
    return;
  if (currentOperandTypes_.empty())
    currentOperandTypes_.assign(descriptor_.inputNames().size(), std::nullopt);
  if (inputOperands.empty())
    return;
  std::vector<std::optional<OperandType>> next = currentOperandTypes_;
  next.resize(std::max(next.size(), inputOperands.size()));
  bool changed = false;
  for (std::size_t i = 0; i < inputOperands.size(); ++i) {
    std::optional<OperandType> type;
    if (inputOperands[i])
      type = typeDescribingValue(*inputOperands[i]);
    const bool same = (!type && !next[i]) || (type && next[i] && *type == *next[i]);
    if (!same) {
      next[i] = std::move(type);
      changed = true;
    }
  }
  if (changed)
    reshapeTo(std::move(next), inputOperands);
}

void InferenceFunctionState::reshapeTo(std::vector<std::optional<OperandType>> types,
                                       std::span<const Register> values) {
  std::shared_ptr<Context> context = executableState_->context();
  executable_->runReshape(types, values, context, executableState_->callTable());
  executableState_->setContext(std::move(context));
  // Only a reshape that ran to its end counts: after a failure the next call
  // with the same types must reshape again.
  currentOperandTypes_ = std::move(types);
}

BoundInferenceFunction InferenceFunctionState::bind(std::vector<Register> inputOperands,
                                                    std::vector<Register> outputOperands,
                                                    std::shared_ptr<ComputeStream> computeStream,
                                                    InferenceOptions options) && {
  BoundInferenceFunction bound(std::move(*this), std::move(inputOperands), std::move(outputOperands),
                               std::move(options), std::move(computeStream));
  try {
    bound.setupRegisters();
    bound.state_.reshapeIfNeeded(bound.inputRegisters());
    ExecutableState &executableState = *bound.state_.executableState();
    bound.state_.executable()->runPrepare(bound.inputRegisters(), bound.outputRegisters(), executableState);
  } catch (...) {
    throw StateReturningError(std::move(bound.state_), std::current_exception());
  }
  return bound;
}

BoundInferenceFunction InferenceFunctionState::bindValues(const InferenceValueProvider &inputProvider,
                                                          const InferenceValueProvider &outputProvider) && {
  InferenceOptions options{.requireContiguousRuntimeAllocatedNDArrays = true,
                           .forbidImplicitCopies = false,
                           .forbidImplicitIOAllocations = false,
                           .ndArrayPool = nullptr};
  IOResolver resolver(std::move(*this), options, inputProvider, outputProvider);
  try {
    resolver.resolveInputs();
    resolver.resolveOutputs();
  } catch (...) {
    // The caller made this state itself; it gets it back on every failure.
    throw StateReturningError(std::move(resolver.state()), std::current_exception());
  }
  return std::move(resolver.state())
      .bind(std::move(resolver.inputOperands()), std::move(resolver.outputOperands()), resolver.computeStream(),
            resolver.options());
}

Operand InferenceFunctionState::allocateResult(std::size_t output, const InferenceValue::Descriptor &type,
                                               bool contiguous, const std::shared_ptr<NDArrayPool> &pool) {
  const NDArrayDescriptor *array = type.ndArray();
  if (!array || !contiguous || !pool)
    return InferenceValue::allocate(type, contiguous, pool).takeOperand();
  if (resultLayouts_.size() <= output)
    resultLayouts_.resize(descriptor_.fullOutputNames().size() > output ? descriptor_.fullOutputNames().size()
                                                                       : output + 1);
  std::optional<ResultLayout> &cached = resultLayouts_[output];
  if (!cached) {
    NDArrayDescriptor dense = *array;
    dense.setAlignments({});
    cached.emplace(ResultLayout{NDArrayLayout(dense), dense.minimumByteCount()});
  }
  NDArraySharedStorage storage(pool->allocate(cached->byteCount, array->scalarType()), 0);
  return InferenceValue(SharedNDArray(std::move(storage), cached->layout)).takeOperand();
}

InferenceFunctionState::CallResult
InferenceFunctionState::bindAndRun(const InferenceFunctionInputs &inputs, InferenceFunctionMutableViews states,
                                   InferenceFunctionMutableViews outputViews, InferenceOptions options,
                                   std::shared_ptr<ComputeStream> computeStream) {
  for (const std::string &name : descriptor_.stateNames())
    if (!states.operands.contains(name))
      throw TarselError::missingValue("Missing state view for " + name + ".");

  InferenceNameMap<Operand> views = std::move(outputViews.operands);
  views.reserve(views.size() + states.operands.size());
  for (auto &[name, operand] : states.operands)
    if (!views.emplace(name, std::move(operand)).second)
      throw TarselError::invalidValue("Found duplicate value provided for " + name);

  std::optional<IOResolver> resolver;
  try {
    resolver.emplace(inputs.operands, views, std::move(*this), std::move(computeStream), std::move(options));
  } catch (const StateReturningError &error) {
    if (std::optional<InferenceFunctionState> state = error.takeState())
      *this = std::move(*state);
    std::rethrow_exception(error.error());
  }
  try {
    resolver->resolveInputs();
    resolver->resolveOutputs();
  } catch (...) {
    *this = std::move(resolver->state());
    throw;
  }

  std::optional<BoundInferenceFunction> bound;
  try {
    bound.emplace(std::move(resolver->state())
                      .bind(std::move(resolver->inputOperands()), std::move(resolver->outputOperands()),
                            resolver->computeStream(), resolver->options()));
  } catch (const StateReturningError &error) {
    if (std::optional<InferenceFunctionState> state = error.takeState())
      *this = std::move(*state);
    std::rethrow_exception(error.error());
  }
  resolver.reset();

  std::exception_ptr failure;
  try {
    bound->execute();
  } catch (...) {
    failure = std::current_exception();
  }
  CallResult result;
  result.computeStream = bound->computeStream();
  std::vector<Register> outputs;
  *this = std::move(*bound).unbind(outputs);
  bound.reset();
  if (failure)
    std::rethrow_exception(failure);

  const std::vector<std::string> &names = descriptor_.fullOutputNames();
  result.outputs.reserve(names.size() > views.size() ? names.size() - views.size() : 0);
  for (std::size_t i = 0; i < names.size() && i < outputs.size(); ++i) {
    if (views.contains(names[i]) || !outputs[i])
      continue;
    result.outputs.emplace(names[i], std::move(*outputs[i]));
  }
  return result;
}

} // namespace TarselRuntime
