#include "TarselRuntime/Model/IOResolver.h"

#include "TarselRuntime/Execution/Interpreter.h"
#include "TarselRuntime/Execution/OutputTypeInference.h"
#include "TarselRuntime/Model/StateReturningError.h"
#include "TarselRuntime/Program/ProgramValidation.h"
#include "TarselRuntime/Program/ZulkFunction.h"
#include "TarselRuntime/Support/Log.h"
#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>

namespace TarselRuntime {

namespace {

std::optional<std::size_t> position(const std::vector<std::string> &names, std::string_view name) {
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end())
    return std::nullopt;
  return static_cast<std::size_t>(found - names.begin());
}

bool isStatic(const InferenceValue::Descriptor &descriptor) {
  if (const NDArrayDescriptor *array = descriptor.ndArray())
    return !array->hasDynamicShape();
  const ImageDescriptor *image = descriptor.image();
  return image->height() != -1 && image->width() != -1;
}

} // namespace

IOResolver::IOResolver(const InferenceNameMap<Operand> &inputs, const InferenceNameMap<Operand> &outputs,
                       InferenceFunctionState state, std::shared_ptr<ComputeStream> computeStream,
                       InferenceOptions options)
    : computeStream_(std::move(computeStream)), options_(std::move(options)), state_(std::move(state)) {
  const InferenceFunctionDescriptor &descriptor = state_.descriptor();
  try {
    inputOperands_.resize(descriptor.inputNames().size());
    outputOperands_.resize(descriptor.fullOutputNames().size());
    for (const auto &[name, operand] : inputs) {
      const std::optional<std::size_t> j = position(descriptor.inputNames(), name);
      if (!j)
        throw TarselError::invalidValue(name + " is not a declared input of this function.");
      inputOperands_[*j] = operand;
    }
    for (const auto &[name, operand] : outputs) {
      const std::optional<std::size_t> j = position(descriptor.fullOutputNames(), name);
      if (!j)
        throw TarselError::invalidValue(name + " is not a declared output of this function.");
      outputOperands_[*j] = operand;
    }
  } catch (...) {
    throw StateReturningError(std::move(state_), std::current_exception());
  }
}

IOResolver::IOResolver(InferenceFunctionState state, InferenceOptions options, const ValueProvider &inputProvider,
                       const ValueProvider &outputProvider)
    : allowsImplicitInputAllocation_(true), allowsImplicitInoutAllocation_(true), options_(std::move(options)),
      state_(std::move(state)) {
  const InferenceFunctionDescriptor &descriptor = state_.descriptor();
  try {
    const std::vector<std::string> &inputNames = descriptor.inputNames();
    inputOperands_.resize(inputNames.size());
    outputOperands_.resize(descriptor.fullOutputNames().size());
    for (std::size_t i = 0; i < inputNames.size(); ++i)
      if (inputProvider)
        if (std::optional<InferenceValue> value = inputProvider(inputNames[i], descriptor.inputTypes()[i]))
          inputOperands_[i] = std::move(*value).takeOperand();
    const std::vector<std::string> &outputNames = descriptor.fullOutputNames();
    for (std::size_t k = 0; k < outputNames.size(); ++k)
      if (outputProvider)
        if (std::optional<InferenceValue> value = outputProvider(outputNames[k], descriptor.fullOutputTypes()[k]))
          outputOperands_[k] = std::move(*value).takeOperand();
  } catch (...) {
    throw StateReturningError(std::move(state_), std::current_exception());
  }
}

ArgumentIntent IOResolver::intentOf(std::size_t output) const {
  return state_.descriptor().outputIntent(static_cast<int64_t>(output)).value_or(ArgumentIntent::out);
}

InferenceValue IOResolver::allocate(const InferenceValue::Descriptor &descriptor) const {
  return InferenceValue::allocate(descriptor, options_.requireContiguousRuntimeAllocatedNDArrays,
                                  options_.ndArrayPool);
}

void IOResolver::resolveInputs() {
  const InferenceFunctionDescriptor &descriptor = state_.descriptor();
  for (std::size_t i = 0; i < inputOperands_.size(); ++i) {
    if (inputOperands_[i])
      continue;
    const std::string &name = descriptor.inputNames()[i];
    if (!allowsImplicitInputAllocation_ || options_.forbidImplicitIOAllocations)
      throw TarselError::missingValue(name);
    if (!isStatic(descriptor.inputTypes()[i]))
      throw TarselError::missingValue(name);
    inputOperands_[i] = allocate(descriptor.inputTypes()[i]).takeOperand();
  }
  if (state_.executable()->isEncodeFunction() && !computeStream_) {
    if (!state_.cachedComputeStream())
      state_.setCachedComputeStream(ComputeStream::create());
    computeStream_ = state_.cachedComputeStream();
  }
}

void IOResolver::resolveOutputs() {
  const InferenceFunctionDescriptor &descriptor = state_.descriptor();
  for (std::size_t k = 0; k < outputOperands_.size(); ++k) {
    const std::string &name = descriptor.fullOutputNames()[k];
    const ArgumentIntent intent = intentOf(k);
    const InferenceValue::Descriptor &declared = descriptor.fullOutputTypes()[k];
    if (outputOperands_[k]) {
      if (intent == ArgumentIntent::return_)
        Log::emit("An output view was provided for a return intent output " + name + ". This will incur a copy.",
                  Log::Severity::info);
      continue;
    }
    if (intent == ArgumentIntent::return_)
      continue;
    if (intent == ArgumentIntent::inout && (!allowsImplicitInoutAllocation_ || !isStatic(declared)))
      throw TarselError::missingValue(name);
    if (options_.forbidImplicitIOAllocations)
      throw TarselError::missingValue(name);
    if (isStatic(declared)) {
      outputOperands_[k] = state_.allocateResult(k, declared, options_.requireContiguousRuntimeAllocatedNDArrays,
                                                 options_.ndArrayPool);
      continue;
    }
    const InferenceValue::Descriptor merged = mergeInferredDescriptor(inferredOutputDescriptor(k), declared);
    outputOperands_[k] = allocate(merged).takeOperand();
  }
}

InferenceValue::Descriptor IOResolver::inferredOutputDescriptor(std::size_t index) {
  const InferenceFunctionDescriptor &descriptor = state_.descriptor();
  const std::string &name = descriptor.fullOutputNames().at(index);
  if (!inferredOutputTypes_) {
    const Executable &executable = *state_.executable();
    if (!executable.inferType())
      throw TarselError::invalidValue("Output " + name +
                                      " had no value provided, no resolved static type info, and also the function " +
                                      descriptor.name() + " does not support type inference?");
    std::vector<Register> inoutOutputs(outputOperands_.size());
    for (std::size_t k = 0; k < outputOperands_.size(); ++k)
      if (intentOf(k) == ArgumentIntent::inout)
        inoutOutputs[k] = outputOperands_[k];
    inferredOutputTypes_ = inferOutputTypes(inputOperands_, inoutOutputs, *state_.executableState(), executable);
  }
  if (!inferredOutputTypes_ || index >= inferredOutputTypes_->size())
    throw TarselError::invalidValue("Type inference gave no type for output " + name + ".");
  const OperandType &type = (*inferredOutputTypes_)[index];
  if (const NDArrayDescriptor *array = type.ndArrayDescriptor())
    return InferenceValue::Descriptor(*array);
  if (const ImageDescriptor *image = type.imageDescriptor())
    return InferenceValue::Descriptor(*image);
  throw TarselError::invalidValue("Type inference gave a " + std::string(OperandType::kindName(type.kind())) +
                                  " type for output " + name + ", which is neither an array nor an image.");
}

std::optional<std::vector<OperandType>> inferOutputTypes(std::span<const Register> inputs,
                                                         std::span<const Register> inoutOutputs,
                                                         ExecutableState &executableState,
                                                         const Executable &executable) {
  const std::optional<Zulk::Function> &function = executable.inferType();
  if (!function)
    return std::nullopt;
  const Zulk::Program &program = function->program();
  const QUIB_FB::QUIB_FB_Symbol &symbol = function->symbol();
  const auto *declaredInputs = symbol.inputTypes();
  const std::size_t inputCount = declaredInputs ? declaredInputs->size() : 0;
  const auto *declaredResults = symbol.resultTypes();
  const std::size_t resultCount = declaredResults ? declaredResults->size() : 0;
  const std::size_t operandCount = inputCount + resultCount;
  const auto registerCount = static_cast<int64_t>(functionRegisterCount(function->storage()));
  if (std::cmp_greater(operandCount, registerCount))
    throw TarselError::invalidValue("The type inference function has " + std::to_string(registerCount) +
                                    " registers, fewer than its " + std::to_string(operandCount) + " operands.");
  RegisterBank registers(registerCount);

  // A register declared as a type receives the type of the value, any other
  // register the value itself.
  auto load = [&](int64_t index, const Register &value, std::optional<uint32_t> declaredType) {
    if (!value)
      return;
    const bool wantsType = declaredType && OperandType::decode(program, *declaredType).kind() == OperandType::Kind::meta;
    registers[index] = wantsType ? Register(Operand(typeDescribingValue(*value))) : value;
  };
  const std::size_t hidden = static_cast<std::size_t>(function->hiddenArgumentCount());
  for (std::size_t i = 0; i < inputs.size() && hidden + i < inputCount; ++i)
    load(static_cast<int64_t>(hidden + i), inputs[i], declaredInputs->Get(static_cast<uint32_t>(hidden + i)));
  for (std::size_t k = 0; k < inoutOutputs.size() && k < resultCount; ++k) {
    load(static_cast<int64_t>(inputCount + k), inoutOutputs[k], declaredResults->Get(static_cast<uint32_t>(k)));
  }

  executable.runInferType(registers, executableState.callTable());

  std::vector<OperandType> result;
  result.reserve(resultCount);
  for (std::size_t k = 0; k < resultCount; ++k) {
    const Register &value = registers[static_cast<int64_t>(inputCount + k)];
    const auto *type = value ? value->getIf<Operand::Kind::type>() : nullptr;
    if (!type || !*type)
      throw TarselError::invalidValue("The type inference function left no type for its result " +
                                      std::to_string(k) + ".");
    result.push_back(**type);
  }
  return result;
}

} // namespace TarselRuntime
