#include "TarselRuntime/Kernel/KernelOperands.h"

#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>
#include <string>

namespace TarselRuntime::Kernel {

namespace {

/// The operand of a register that must hold an array or an image.
const Operand &valueOperand(const Register &reg, const char *role, int64_t position) {
  if (reg && (reg->kind() == Operand::Kind::ndArray || reg->kind() == Operand::Kind::image))
    return *reg;
  throw TarselError::invalidValue(std::string(role) + " " + std::to_string(position) + " holds " +
                                  detail::registerContentDescription(reg) +
                                  ", not an array or an image");
}

/// The type a register holds; null for an empty register and anything else.
const OperandType *typeIn(const Register &reg) {
  const auto *type = reg ? reg->getIf<Operand::Kind::type>() : nullptr;
  return type ? type->get() : nullptr;
}

/// The value descriptor of a type operand, or none for anything else.
std::optional<InferenceValue::Descriptor> typeDescriptor(const Register &reg) {
  const OperandType *type = typeIn(reg);
  if (!type)
    return std::nullopt;
  return InferenceValue::Descriptor::fromOperandType(*type);
}

[[noreturn]] void throwInvalid(std::string_view name, std::string message) {
  throw KernelError::invalidParameters(std::string(name), std::move(message));
}

[[noreturn]] void throwNotAnNDArray(std::string_view name, int64_t index) {
  throwInvalid(name, "Expected an NDArray input at index " + std::to_string(index) + ".");
}

template <class List>
TensorShapeAndType requireArray(std::string_view name, int64_t index, const List &inputs) {
  if (index < 0 || index >= inputs.count())
    throwNotAnNDArray(name, index);
  std::optional<TensorShapeAndType> shapeAndType = inputs.tensorShapeAndType(index);
  if (!shapeAndType)
    throwNotAnNDArray(name, index);
  return std::move(*shapeAndType);
}

} // namespace

// Inputs.

InferenceValue::View Inputs::operator[](int64_t position) const {
  return InferenceValue::View::borrowing(valueOperand(operands_[position], "Input", position));
}

SharedMaskedTensor::RawView Inputs::sharedMaskedTensorRawView(int64_t position) const {
  std::string held = "nil";
  if (position >= 0 && position < count()) {
    const Register &reg = operands_[position];
    if (reg)
      if (const SharedMaskedTensor *tensor = reg->getIf<Operand::Kind::sharedMaskedTensor>())
        return tensor->rawView();
    if (reg)
      held = detail::registerContentDescription(reg);
  }
  throw TarselError::invalidValue("Asked for SharedMaskedTensor operand but operand was " + held);
}

std::optional<Scalar> Inputs::scalar(int64_t position) const {
  if (position < 0 || position >= count())
    return std::nullopt;
  const Operand *operand = operands_.operand(position);
  if (!operand)
    return std::nullopt;
  if (const Scalar *value = operand->getIf<Operand::Kind::scalar>())
    return *value;
  return std::nullopt;
}

// Input types.

std::optional<InferenceValue::Descriptor> InputTypes::descriptor(int64_t position) const {
  return typeDescriptor(operands_[position]);
}

std::optional<InferenceValue::View> InputTypes::parameterValue(int64_t position) const {
  const Register &reg = operands_[position];
  if (!reg)
    return std::nullopt;
  return InferenceValue::View::borrowing(valueOperand(reg, "Input", position));
}

std::optional<ImageDescriptor> InputTypes::imageDescriptor(int64_t position) const {
  const OperandType *type = typeIn(operands_[position]);
  const ImageDescriptor *image = type ? type->imageDescriptor() : nullptr;
  return image ? std::optional(*image) : std::nullopt;
}

std::optional<SharedMaskedTensorRequirements> InputTypes::sharedMaskedTensorRequirements(int64_t position) const {
  const OperandType *type = typeIn(operands_[position]);
  const SharedMaskedTensorRequirements *requirements = type ? type->sharedMaskedTensorRequirements() : nullptr;
  return requirements ? std::optional(*requirements) : std::nullopt;
}

// Outputs.

InferenceValue::MutableView Outputs::take(int64_t position) const {
  Register &reg = operands_[position];
  detail::makeArrayWritable(reg);
  return InferenceValue::MutableView::borrowing(valueOperand(reg, "Output", position));
}

// Output types.

std::optional<InferenceValue::Descriptor> OutputTypes::descriptorAtInout(int64_t inoutIndex) const {
  const std::optional<int64_t> position =
      detail::checkedInoutOutputPosition(inoutIndex, descriptor_, count());
  if (!position)
    return std::nullopt;
  const Register &reg = operands_[*position];
  if (reg)
    if (const UnsafeNDArrayReference *array = reg->getIf<Operand::Kind::ndArray>())
      return InferenceValue::Descriptor(NDArrayDescriptor(array->layout()));
  return typeDescriptor(reg);
}

// Entry checks.

void validateInputCount(std::string_view name, int64_t expected, int64_t actual) {
  if (expected == actual)
    return;
  throwInvalid(name, "Expected " + std::to_string(expected) +
                         (expected == 1 ? " input" : " inputs") + ", but got " +
                         std::to_string(actual) + ".");
}

void validateOutputCount(std::string_view name, int64_t expected, int64_t actual) {
  if (expected == actual)
    return;
  throwInvalid(name, "Expected " + std::to_string(expected) + " output, but got " +
                         std::to_string(actual) + ".");
}

TensorShapeAndType requireNDArrayInput(std::string_view name, int64_t index, const Inputs &inputs) {
  return requireArray(name, index, inputs);
}

TensorShapeAndType requireNDArrayInput(std::string_view name, int64_t index,
                                       const InputTypes &inputs) {
  return requireArray(name, index, inputs);
}

NDArrayRawView validateInput(std::string_view name, int64_t index,
                             std::optional<ScalarType> scalarType,
                             std::optional<std::span<const int64_t>> shape, const Inputs &inputs) {
  if (index < 0 || index >= inputs.count())
    throwNotAnNDArray(name, index);
  std::optional<NDArrayRawView> view = inputs.rawTensorViewIfPresent(index);
  if (!view)
    throwNotAnNDArray(name, index);
  if (shape && !std::ranges::equal(view->shape(), *shape))
    throwInvalid(name, "Expected input at index " + std::to_string(index) + " to have shape " +
                           formatIntList(*shape) + ", but it has shape " +
                           formatIntList(view->shape()) + ".");
  if (scalarType && view->scalarType() != *scalarType)
    throwInvalid(name, "Expected input at index " + std::to_string(index) +
                           " to have scalar type " + std::string(TarselNumerics::name(*scalarType)) +
                           ", but it has scalar type " +
                           std::string(TarselNumerics::name(view->scalarType())) + ".");
  return std::move(*view);
}

} // namespace TarselRuntime::Kernel
