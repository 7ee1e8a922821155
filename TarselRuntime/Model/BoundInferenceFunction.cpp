#include "TarselRuntime/Model/BoundInferenceFunction.h"

#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "TarselRuntime/Kernel/ActivityCodes.h"
#include "TarselRuntime/Kernel/IntermediateViews.h"
#include "TarselRuntime/Program/ZulkFunction.h"
#include "TarselRuntime/Support/Log.h"
#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>
#include <stdexcept>

namespace TarselRuntime {

namespace {

/// The index of the first entry equal to `name`.
std::optional<std::size_t> position(const std::vector<std::string> &names, std::string_view name) {
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end())
    return std::nullopt;
  return static_cast<std::size_t>(found - names.begin());
}

/// Whether an array operand lies in storage that must never be written,
/// such as weights viewing the program's read-only mapping.
bool isReadOnlyArray(const Operand &operand) {
  const auto *array = operand.getIf<Operand::Kind::ndArray>();
  if (!array)
    return false;
  if (const auto *shared = std::get_if<SharedNDArray>(&array->backing))
    return shared->storage().box() && shared->storage().box()->isReadOnly();
  const NDArraySharedStorageBox *box = std::get<NDArrayUnownedView>(array->backing).multiStorageBox();
  return box && box->isReadOnly();
}

/// A fresh array laid out as `type` wants, to hold a copy of `value`.
Operand compliantArray(const InferenceValue::View &value, const InferenceValue::Descriptor &type,
                       const std::string &name) {
  const std::optional<NDArrayRawView> array = value.ndArray();
  if (!array || !type.ndArray())
    throw TarselError::invalidValue(name + " did not meet all expectations and images cannot be copied");
  return InferenceValue::allocate(*array, *type.ndArray()).takeOperand();
}

/// Copies the elements of `source` into `destination` unless both are the
/// same memory.
void copyValue(const Operand &source, const Operand &destination, const std::string &name) {
  const InferenceValue::View from = InferenceValue::View::borrowing(source);
  const InferenceValue::MutableView to = InferenceValue::MutableView::borrowing(destination);
  const std::optional<NDArrayRawView> fromArray = from.ndArray();
  std::optional<NDArrayMutableRawView> toArray = to.ndArray();
  if (!fromArray || !toArray)
    throw TarselError::invalidValue(name + " cannot be copied: images have no copy");
  if (fromArray->_view().startAddress() == toArray->_start())
    return;
  toArray->copyElements(*fromArray);
}

/// Hands the values of one side of a call to the executable's intermediate
/// logger when it is enabled for this function. Returns the call's activity:
/// `activity` when given, else a new one when anything was handed over.
std::optional<TarselCommon::ActivityIdentifier>
logIntermediateValues(const Executable &executable, const std::string &functionName, Intermediate::Kind kind,
                      std::span<const std::string> names, std::span<const Register> operands,
                      std::optional<TarselCommon::ActivityIdentifier> activity) {
  const IntermediateLogger &logger = executable.executionInfo().intermediateLogger;
  if (!logger.isEnabled())
    return activity;
  const TarselCommon::CompileIdentifiers ids = functionCompileIdentifiers(executable.inferValue());
  if (!logger.logIntermediateOps().contains(ids))
    return activity;
  if (names.size() != operands.size()) {
    std::string list = "[";
    for (std::size_t i = 0; i < names.size(); ++i)
      list += (i ? ", \"" : "\"") + names[i] + "\"";
    Log::emit("Different number of operands (" + std::string(Intermediate::rawValue(kind)) +
                  ") than expected - got " + std::to_string(operands.size()) + ", expected " +
                  std::to_string(names.size()) + ": " + list + "]",
              Log::Severity::error);
    return activity;
  }
  if (!activity) {
    const RuntimeActivity code =
        executable.isEncodeFunction() ? RuntimeActivity::functionEncode : RuntimeActivity::functionExecute;
    activity = TarselCommon::ActivityIdentifier(activityCode(code), nextActivityInstance(code));
  }

  Intermediate::Views views(kind);
  for (std::size_t p = 0; p < names.size(); ++p) {
    if (!logger.isMaskPositionEnabled(ids, static_cast<uint32_t>(p), kind))
      continue;
    if (!operands[p]) {
      Log::emit("Operand " + names[p] + " for function is nil, skipping call to IntermediateLogger.",
                Log::Severity::warning);
      continue;
    }
    const Operand::Kind valueKind = operands[p]->kind();
    if (valueKind != Operand::Kind::ndArray && valueKind != Operand::Kind::image)
      continue;
    views.insert(InferenceValue::View::borrowing(*operands[p]), Intermediate::Identifier(names[p], static_cast<uint32_t>(p)));
  }
  const Zulk::Program &program = executable.inferValue().program();
  std::map<std::string, std::string> metadata = {
      {"package_path", program.packageURL().value_or("unknown")},
      {"zulk_path", program.zulkURL().value_or("unknown")},
      {"activity_code", std::to_string(activity->code())},
      {"activity_id", std::to_string(activity->instanceId())},
      {"function_name", functionName},
  };
  logger.logIntermediates()(views, ids, {Intermediate::LogMessage::metadata(std::move(metadata))});
  return activity;
}

} // namespace

BoundInferenceFunction::BoundInferenceFunction(InferenceFunctionState state, std::vector<Register> inputOperands,
                                               std::vector<Register> outputOperands, InferenceOptions options,
                                               std::shared_ptr<ComputeStream> computeStream)
    : state_(std::move(state)), inputOperands_(std::move(inputOperands)), outputOperands_(std::move(outputOperands)),
      options_(std::move(options)), computeStream_(std::move(computeStream)) {
  const InferenceFunctionDescriptor &descriptor = state_.descriptor();
  if (inputOperands_.size() != descriptor.inputNames().size() ||
      outputOperands_.size() != descriptor.fullOutputNames().size())
    throw std::logic_error("Different number of value names vs values. Programming error.");
  collectedReturns_.assign(outputOperands_.size(), false);
  // From the executable's cached signature facts: decoding the program's
  // types again here would cost more than the rest of a small call.
  const Executable &executable = *state_.executable();
  leadingRegisters_ = executable.takesContext() ? (executable.isEncodeFunction() ? 2 : 1) : 0;
  firstOutputRegister_ = static_cast<int64_t>(Zulk::operandCount(executable.inferValue().symbol()));
}

std::optional<ArgumentIntent> BoundInferenceFunction::intentOf(std::size_t output) const {
  return state_.descriptor().outputIntent(static_cast<int64_t>(output));
}

std::span<const Register> BoundInferenceFunction::inputRegisters() const {
  const RegisterBank &registers = state_.executableState()->inferValueRegisters();
  const auto count = static_cast<int64_t>(inputOperands_.size());
  if (leadingRegisters_ + count > registers.count())
    throw std::logic_error("The register file has no room for the function's inputs.");
  return registers.registers.span().subspan(static_cast<std::size_t>(leadingRegisters_),
                                            static_cast<std::size_t>(count));
}

std::span<const Register> BoundInferenceFunction::outputRegisters() const {
  const RegisterBank &registers = state_.executableState()->inferValueRegisters();
  const auto count = static_cast<int64_t>(outputOperands_.size());
  if (firstOutputRegister_ + count > registers.count())
    throw std::logic_error("The register file has no room for the function's results.");
  return registers.registers.span().subspan(static_cast<std::size_t>(firstOutputRegister_),
                                            static_cast<std::size_t>(count));
}

void BoundInferenceFunction::setupRegisters() {
  const InferenceFunctionDescriptor &descriptor = state_.descriptor();
  ExecutableState &executableState = *state_.executableState();
  RegisterBank &registers = executableState.inferValueRegisters();
  // Checks the room first, so that the stores below stay in range.
  (void)inputRegisters();
  (void)outputRegisters();

  if (executableState.context() && leadingRegisters_ > 0)
    registers[0] = Operand(executableState.context());
  if (state_.executable()->isEncodeFunction()) {
    if (!computeStream_)
      throw std::logic_error("An encoding function was bound without a compute stream.");
    registers[1] = Operand(computeStream_);
  }

  const std::vector<std::string> &inputNames = descriptor.inputNames();
  for (std::size_t i = 0; i < inputNames.size(); ++i) {
    const std::string &name = inputNames[i];
    if (!inputOperands_[i])
      throw TarselError::missingValue(name);
    const InferenceValue::View view = InferenceValue::View::borrowing(*inputOperands_[i]);
    Register &target = registers[leadingRegisters_ + static_cast<int64_t>(i)];
    if (view.validate(descriptor.inputTypes()[i], name)) {
      target = inputOperands_[i];
      continue;
    }
    if (options_.forbidImplicitCopies)
      throw TarselError::invalidValue(name + " did not meet all expectations and copies were explicitly forbidden");
    target = compliantArray(view, descriptor.inputTypes()[i], name);
    requiresInputCopies_ = true;
  }

  const std::vector<std::string> &outputNames = descriptor.fullOutputNames();
  for (std::size_t i = 0; i < outputNames.size(); ++i) {
    const std::string &name = outputNames[i];
    const Register &slot = outputOperands_[i];
    if (slot && isReadOnlyArray(*slot))
      throw TarselError::invalidValue(name + " is backed by read-only storage and cannot be written");
    if (intentOf(i).value_or(ArgumentIntent::out) == ArgumentIntent::return_) {
      if (!slot)
        continue;
      if (options_.forbidImplicitCopies)
        throw TarselError::invalidValue("Output backing was provided for return intent output " + name +
                                        ", which then requires copy, but implicit copies were disabled.");
      requiresOutputCopies_ = true;
      continue;
    }
    if (!slot)
      throw std::logic_error("Got to setupRegisters for non return intent output but was not allocated?");
    const InferenceValue::View view = InferenceValue::View::borrowing(*slot);
    Register &target = registers[firstOutputRegister_ + static_cast<int64_t>(i)];
    if (view.validate(descriptor.fullOutputTypes()[i], name)) {
      target = slot;
      continue;
    }
    if (options_.forbidImplicitCopies)
      throw TarselError::invalidValue(name + " did not meet all expectations and copies were explicitly forbidden");
    target = compliantArray(view, descriptor.fullOutputTypes()[i], name);
    requiresOutputCopies_ = true;
  }
}

void BoundInferenceFunction::performRequiredInputCopies() {
  const std::span<const Register> registers = inputRegisters();
  const std::vector<std::string> &names = state_.descriptor().inputNames();
  for (std::size_t i = 0; i < inputOperands_.size(); ++i)
    if (inputOperands_[i] && registers[i])
      copyValue(*inputOperands_[i], *registers[i], names[i]);
}

void BoundInferenceFunction::performRequiredOutputCopies() {
  const std::span<const Register> registers = outputRegisters();
  const std::vector<std::string> &names = state_.descriptor().fullOutputNames();
  for (std::size_t i = 0; i < outputOperands_.size(); ++i) {
    if (!outputOperands_[i])
      throw std::logic_error("Unmoved return intent found in performRequiredOutputCopies");
    if (collectedReturns_[i])
      continue;
    if (!registers[i])
      throw TarselError::invalidValue("The function produced no value for " + names[i] + ".");
    copyValue(*registers[i], *outputOperands_[i], names[i]);
  }
}

void BoundInferenceFunction::execute() {
  ExecutableState &executableState = *state_.executableState();
  RegisterBank &registers = executableState.inferValueRegisters();
  const std::size_t outputCount = outputOperands_.size();

  // A `return` result is whatever this run leaves in its register: clear the
  // registers and the slots that an earlier run filled, so that a run never
  // hands back an older run's value.
  for (std::size_t i = 0; i < outputCount; ++i) {
    if (intentOf(i).value_or(ArgumentIntent::out) != ArgumentIntent::return_)
      continue;
    registers[firstOutputRegister_ + static_cast<int64_t>(i)].reset();
    if (collectedReturns_[i]) {
      outputOperands_[i].reset();
      collectedReturns_[i] = false;
    }
  }

  const Executable &executable = *state_.executable();
  const InferenceFunctionDescriptor &descriptor = state_.descriptor();
  const std::optional<TarselCommon::ActivityIdentifier> activity = logIntermediateValues(
      executable, descriptor.name(), Intermediate::Kind::input, descriptor.inputNames(), inputOperands_, std::nullopt);
  if (requiresInputCopies_)
    performRequiredInputCopies();
  executable.runInferValue(executableState, activity.value_or(TarselCommon::ActivityIdentifier::noActivity()),
                           !activity.has_value());

  for (std::size_t i = 0; i < outputCount; ++i) {
    if (intentOf(i).value_or(ArgumentIntent::out) != ArgumentIntent::return_ || outputOperands_[i])
      continue;
    const Register &produced = registers[firstOutputRegister_ + static_cast<int64_t>(i)];
    if (!produced)
      continue;
    outputOperands_[i] = produced;
    collectedReturns_[i] = true;
  }
  // A call whose outputs were copied into the caller's views hands only its
  // inputs to the logger.
  if (requiresOutputCopies_)
    performRequiredOutputCopies();
  else
    (void)logIntermediateValues(executable, descriptor.name(), Intermediate::Kind::output,
                                descriptor.fullOutputNames(), outputOperands_, activity);
}

void BoundInferenceFunction::run() {
  execute();
  if (state_.executable()->isEncodeFunction() && !computeStream_)
    throw std::logic_error("CommitAndWait encoding functions but no compute stream?");
}

BoundInferenceFunction::NamedSlots BoundInferenceFunction::mutableInputs() {
  return {state_.descriptor().inputNames(), inputOperands_};
}

BoundInferenceFunction::NamedSlots BoundInferenceFunction::mutableOutputs() {
  return {state_.descriptor().fullOutputNames(), outputOperands_};
}

std::optional<InferenceValue::MutableView> BoundInferenceFunction::input(std::string_view name) const {
  const std::optional<std::size_t> i = position(state_.descriptor().inputNames(), name);
  if (!i || !inputOperands_[*i])
    return std::nullopt;
  return InferenceValue::MutableView::borrowing(*inputOperands_[*i]);
}

std::optional<InferenceValue::View> BoundInferenceFunction::output(std::string_view name) const {
  const std::optional<std::size_t> i = position(state_.descriptor().fullOutputNames(), name);
  if (!i || !outputOperands_[*i])
    return std::nullopt;
  return InferenceValue::View::borrowing(*outputOperands_[*i]);
}

InferenceFunctionState BoundInferenceFunction::unbind() && {
  std::vector<Register> outputs;
  return std::move(*this).unbind(outputs);
}

InferenceFunctionState BoundInferenceFunction::unbind(std::vector<Register> &outputOperands) && {
  // An idle state keeps no views of the caller's arrays (which may be gone
  // by its next call) and no runtime allocations alive.
  if (state_.executableState()) {
    RegisterBank &registers = state_.executableState()->inferValueRegisters();
    const int64_t end = std::min<int64_t>(registers.count(),
                                          firstOutputRegister_ + static_cast<int64_t>(outputOperands_.size()));
    for (int64_t index = leadingRegisters_; index < end; ++index)
      registers[index].reset();
  }
  outputOperands = std::move(outputOperands_);
  inputOperands_.clear();
  computeStream_.reset();
  options_.ndArrayPool.reset();
  return std::move(state_);
}

} // namespace TarselRuntime
