#include "TarselRuntime/Model/InferenceFunction.h"

#include "TarselRuntime/Support/TarselError.h"

namespace TarselRuntime {

InferenceFunction::InferenceFunction(std::shared_ptr<const Executable> executable, CallTableResolver resolver,
                                     std::vector<AIModel> dependencies)
    : descriptor_(executable ? InferenceFunctionDescriptor(executable->descriptor(), executable->inferValue())
                             : throw std::invalid_argument("An inference function needs an executable.")),
      statePool_(std::make_shared<FunctionStatePool>(std::move(executable), std::move(resolver),
                                                     std::move(dependencies), descriptor_)),
      ndArrayPool_(NDArrayPool::make()), runDurations_(std::make_shared<RunDurations>()) {}

InferenceFunctionState::CallResult InferenceFunction::bindAndRun(const InferenceFunctionInputs &inputs,
                                                                 InferenceFunctionMutableViews states,
                                                                 InferenceFunctionMutableViews outputViews,
                                                                 std::shared_ptr<ComputeStream> stream) const {
  InferenceFunctionState state = statePool_->take();
  InferenceFunctionState::CallResult result;
  try {
    result = state.bindAndRun(inputs, std::move(states), std::move(outputViews),
                              InferenceOptions{.requireContiguousRuntimeAllocatedNDArrays = true,
                                               .forbidImplicitCopies = false,
                                               .forbidImplicitIOAllocations = false,
                                               .ndArrayPool = ndArrayPool_},
                              std::move(stream));
  } catch (...) {
    statePool_->giveBack(std::move(state));
    throw;
  }
  statePool_->giveBack(std::move(state));
  return result;
}

void InferenceFunction::unsafeEncode(const InferenceFunctionInputs &inputs, InferenceFunctionMutableViews states,
                                     InferenceFunctionMutableViews outputViews,
                                     std::shared_ptr<ComputeStream> stream) const {
  for (const std::string &name : descriptor_.outputNames())
    if (!outputViews.operands.contains(name))
      throw TarselError::missingValue("unsafeEncode must be provided output views for each output. Missing view for " +
                                      name + ".");
  (void)bindAndRun(inputs, std::move(states), std::move(outputViews), std::move(stream));
}

InferenceNameMap<std::shared_ptr<const AsyncValue>>
InferenceFunction::encode(const InferenceNameMap<std::shared_ptr<const AsyncValue>> &inputs,
                          const AsyncMutableViews &states, const AsyncMutableViews &outputViews,
                          std::shared_ptr<ComputeStream> stream) const {
  InferenceFunctionInputs borrowed;
  for (const auto &[name, value] : inputs) {
    if (!value)
      throw TarselError::invalidValue("No value was given for input " + name + ".");
    std::visit([&](const auto &held) { borrowed.insert(held, name); }, value->value());
  }
  auto operandsOf = [](const AsyncMutableViews &views) {
    InferenceFunctionMutableViews operands;
    for (const auto &[name, storage] : views.entries)
      operands.operands.insert_or_assign(name, storage->ownedOperand);
    return operands;
  };
  InferenceFunctionState::CallResult result = bindAndRun(borrowed, operandsOf(states), operandsOf(outputViews), stream);

  states.recordEvent(stream, 0);
  outputViews.recordEvent(stream, 0);
  InferenceNameMap<std::shared_ptr<const AsyncValue>> outputs;
  outputs.reserve(result.outputs.size());
  for (auto &[name, operand] : result.outputs) {
    const AsyncEvent event{stream, 0};
    if (const auto *array = operand.getIf<Operand::Kind::ndArray>()) {
      const auto *shared = std::get_if<SharedNDArray>(&array->backing);
      if (!shared)
        throw TarselError::invalidValue("Cannot make AsyncValue from unowned NDArray view");
      outputs.emplace(name, std::make_shared<const AsyncValue>(shared->unsafeCoW(), event));
    } else if (const auto *image = operand.getIf<Operand::Kind::image>()) {
      outputs.emplace(name, std::make_shared<const AsyncValue>(*image, event));
    } else {
      throw TarselError::invalidValue("Cannot make async value from unsupported operand " +
                                      std::string(Operand::kindName(operand.kind())));
    }
  }
  return outputs;
}

InferenceFunctionOutputs InferenceFunction::run(const InferenceFunctionInputs &inputs,
                                                InferenceFunctionMutableViews states,
                                                InferenceFunctionMutableViews outputViews) const {
  InferenceFunctionState::CallResult result = bindAndRun(inputs, std::move(states), std::move(outputViews), nullptr);
  if (statePool_->executable()->isEncodeFunction() && !result.computeStream)
    throw std::logic_error("CommitAndWait encoding functions but no compute stream?");

  InferenceFunctionOutputs outputs;
  outputs.outputs.reserve(result.outputs.size());
  for (auto &[name, operand] : result.outputs)
    outputs.outputs.emplace(name, InferenceValue::fromOperand(std::move(operand)));
  return outputs;
}

InferenceFunctionOutputs InferenceFunction::run(const std::map<std::string, NDArray> &inputs,
                                                InferenceFunctionMutableViews states,
                                                InferenceFunctionMutableViews outputViews) const {
  InferenceFunctionInputs named;
  for (const auto &[name, array] : inputs)
    named.insert(array, name);
  return run(named, std::move(states), std::move(outputViews));
}

namespace {
Task<InferenceFunctionOutputs> runOnExecutor(InferenceFunction function, InferenceFunctionInputs inputs,
                                             InferenceFunctionMutableViews states,
                                             InferenceFunctionMutableViews outputViews) {
  co_return function.run(inputs, std::move(states), std::move(outputViews));
}
} // namespace

Task<InferenceFunctionOutputs> InferenceFunction::runAsync(InferenceFunctionInputs inputs,
                                                           InferenceFunctionMutableViews states,
                                                           InferenceFunctionMutableViews outputViews) const {
  return runOnExecutor(*this, std::move(inputs), std::move(states), std::move(outputViews));
}

} // namespace TarselRuntime
