#include "TarselRuntime/Kernel/OwnedMirrors.h"

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Kernel/BoundOperands.h"
#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Support/Log.h"
#include "TarselRuntime/Support/TarselError.h"

#include <string>

namespace TarselRuntime {

namespace {

std::string capitalized(const char *role) {
  std::string text(role);
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

/// Throws unless 0 <= position < count.
void checkPosition(int64_t position, std::size_t count, const char *role) {
  if (position < 0 || static_cast<uint64_t>(position) >= count)
    throw TarselError::invalidValue(capitalized(role) + " position " + std::to_string(position) +
                                    " is out of range for " + std::to_string(count) + " " + role +
                                    "s");
}

[[noreturn]] void throwMissingOutput(int64_t position) {
  throw TarselError::invalidValue("Output " + std::to_string(position) +
                                  " holds no array: the kernel did not allocate this "
                                  "return-intent output");
}

/// The severity at which an operand type without a value descriptor is
/// logged. Kernel symbols take meta operands (the types handed to type
/// inference) and context operands (kernel state) by design, so those are
/// only of interest when debugging; any other kind is an error.
Log::Severity severityWithoutDescriptor(const OperandType &type) {
  switch (type.kind()) {
  case OperandType::Kind::meta:
  case OperandType::Kind::context:
    return Log::Severity::debug;
  default:
    return Log::Severity::error;
  }
}

OwnedKernelDescriptor::ValueDescriptors
valueDescriptors(const KernelSymbol &symbol, OperandTypeDecoder &decoder, std::size_t first,
                 std::size_t count, uint32_t (KernelSymbol::*typeIndex)(std::size_t) const) {
  OwnedKernelDescriptor::ValueDescriptors descriptors;
  descriptors.reserve(count > first ? count - first : 0);
  for (std::size_t position = first; position < count; ++position) {
    const OperandType type = decoder.decode((symbol.*typeIndex)(position));
    descriptors.push_back(
        InferenceValue::Descriptor::fromOperandType(type, severityWithoutDescriptor(type)));
  }
  return descriptors;
}

} // namespace

// Owned arrays.

std::vector<int64_t> detail::OwnedArrayList::tensorIndices() const {
  std::vector<int64_t> positions;
  for (std::size_t position = 0; position < references_.size(); ++position)
    if (references_[position])
      positions.push_back(static_cast<int64_t>(position));
  return positions;
}

const std::optional<SharedNDArray> &detail::OwnedArrayList::entry(int64_t position) const {
  checkPosition(position, references_.size(), role_);
  return references_[static_cast<std::size_t>(position)];
}

std::optional<SharedNDArray> &detail::OwnedArrayList::entry(int64_t position) {
  checkPosition(position, references_.size(), role_);
  return references_[static_cast<std::size_t>(position)];
}

const SharedNDArray &detail::OwnedArrayList::tensorReference(int64_t position) const {
  const std::optional<SharedNDArray> &array = entry(position);
  if (!array) {
    if (std::string_view(role_) == "output")
      throwMissingOutput(position);
    throw TarselError::invalidValue(capitalized(role_) + " " + std::to_string(position) +
                                    " holds no array");
  }
  return *array;
}

void OwnedOutputs::setNDArray(UniqueNDArray array, int64_t position) {
  std::optional<SharedNDArray> &slot = entry(position);
  auto [layout, storage] = std::move(array).take();
  slot = SharedNDArray(std::move(storage), std::move(layout));
}

void OwnedOutputs::setValue(InferenceValue value, int64_t position) {
  std::optional<SharedNDArray> &slot = entry(position);
  std::optional<SharedNDArray> array = value.sharedNDArray();
  if (!array)
    throw TarselError::invalidValue("Cannot store a value of kind " +
                                    std::string(InferenceValue::kindName(value.kind())) +
                                    " as output " + std::to_string(position) +
                                    ": only arrays can be stored");
  slot = std::move(array);
}

// Owned types.

const std::optional<NDArrayDescriptor> &OwnedInputTypes::tensorRequirements(int64_t position) const {
  checkPosition(position, requirements_.size(), "input");
  return requirements_[static_cast<std::size_t>(position)];
}

OwnedOutputTypes::OwnedOutputTypes(int64_t outputCount) {
  if (outputCount < 0)
    throw TarselError::invalidValue("Output count must not be negative, got " +
                                    std::to_string(outputCount));
  results_.resize(static_cast<std::size_t>(outputCount));
}

void OwnedOutputTypes::setTensorRequirements(NDArrayDescriptor descriptor, int64_t position) {
  checkPosition(position, results_.size(), "output");
  results_[static_cast<std::size_t>(position)] = std::move(descriptor);
}

std::vector<NDArrayDescriptor> OwnedOutputTypes::takeTensorRequirements() && {
  std::vector<NDArrayDescriptor> requirements;
  requirements.reserve(results_.size());
  for (std::size_t position = 0; position < results_.size(); ++position) {
    if (!results_[position])
      throw TarselError::invalidValue("Output " + std::to_string(position) +
                                      " requirements were not set by the type inference kernel");
    requirements.push_back(std::move(*results_[position]));
  }
  results_.clear();
  return requirements;
}

// Descriptors and contexts.

ArgumentIntent OwnedKernelDescriptor::outputIntent(int64_t position) const {
  checkPosition(position, outputIntents_.size(), "output");
  return outputIntents_[static_cast<std::size_t>(position)];
}

OwnedKernelDescriptor OwnedKernelDescriptor::of(const KernelSymbol &symbol) {
  const Kernel::Descriptor descriptor(symbol, 0);
  std::string name = descriptor.name();
  const Kernel::Kind kind = descriptor.kind();

  const std::size_t outputCount = symbol.outputTypeCount();
  if (symbol.outputIntentCount() < outputCount)
    throw ProgramFileError::malformed("Kernel symbol " + name + " has " +
                                      std::to_string(outputCount) + " outputs but " +
                                      std::to_string(symbol.outputIntentCount()) +
                                      " output intents");
  std::vector<ArgumentIntent> intents;
  intents.reserve(outputCount);
  for (std::size_t position = 0; position < outputCount; ++position)
    intents.push_back(symbol.outputIntent(position));

  OwnedAttributeDictionary attributes = symbol.attributes().extractAll();

  OperandTypeDecoder decoder(*symbol.program());
  ValueDescriptors inputTypes =
      valueDescriptors(symbol, decoder, symbol.hasComputeStreamInput() ? 1 : 0,
                       symbol.inputTypeCount(), &KernelSymbol::inputTypeIndex);
  ValueDescriptors outputTypes =
      valueDescriptors(symbol, decoder, 0, outputCount, &KernelSymbol::outputTypeIndex);

  return OwnedKernelDescriptor(std::move(name), kind, std::move(attributes), std::move(inputTypes),
                               std::move(outputTypes), std::move(intents));
}

OwnedExecutionContext toOwned(const ExecutionContext &context) {
  return OwnedExecutionContext(OwnedKernelDescriptor::of(context.descriptor()),
                               Kernel::ProfilingContext(context.profiler(), context.activityId()),
                               Kernel::DebuggingContext(context.intermediateLogger()),
                               context.kernelState());
}

OwnedExecutionContext toOwned(const Kernel::ExecutionContext &context) {
  return OwnedExecutionContext(OwnedKernelDescriptor::of(context.descriptor()), context.profiling(),
                               context.debug(), context.kernelState());
}

OwnedKernelResolutionContext toOwned(const KernelResolutionContext &context) {
  return OwnedKernelResolutionContext(OwnedKernelDescriptor::of(context.kernelDescriptor()),
                                      context.dependencies());
}

OwnedKernelResolutionContext toOwned(const Kernel::ResolutionContext &context) {
  return OwnedKernelResolutionContext(OwnedKernelDescriptor::of(context.descriptor()),
                                      context.dependencies());
}

// Conversions of the register lists.

OwnedInputs BoundOperands::toOwned() const { return OwnedInputs(operands_.sharedNDArrays()); }

OwnedOutputs MutableBoundOperands::toOwned() const {
  // The owned arrays share the registers' storage and are written in place.
  for (int64_t position = 0; position < count(); ++position)
    detail::makeArrayWritable(operands_[position]);
  return OwnedOutputs(operands_.sharedNDArrays());
}

OwnedInputTypes OperandTypes::toOwned() const {
  return OwnedInputTypes(operands_.tensorRequirementsList());
}

void MutableBoundOperands::updateFromOwned(OwnedOutputs outputs) const {
  if (outputs.count() != count())
    throw TarselError::invalidValue("Expected " + std::to_string(count()) +
                                    " owned outputs, one per output, but got " +
                                    std::to_string(outputs.count()));
  std::vector<std::optional<SharedNDArray>> produced = std::move(outputs).takeReferences();
  // Every register is checked before any is written.
  for (int64_t position = 0; position < count(); ++position)
    if (!operands_[position] && !produced[static_cast<std::size_t>(position)])
      throwMissingOutput(position);
  for (int64_t position = 0; position < count(); ++position) {
    // A register that holds a value was supplied by the caller.
    if (operands_[position])
      continue;
    SharedNDArray array = std::move(*produced[static_cast<std::size_t>(position)]);
    produced[static_cast<std::size_t>(position)].reset();
    if (!array.storage().isUniquelyReferenced()) {
      // Someone else (the kernel, or another output) still holds the box:
      // give the register storage of its own.
      NDArray copy = array.unsafeCoW();
      copy.makeStorageUnique();
      array = SharedNDArray(copy.storage(), copy.layout());
    }
    operands_.store(position, Operand(UnsafeNDArrayReference{std::move(array)}));
  }
}

} // namespace TarselRuntime
