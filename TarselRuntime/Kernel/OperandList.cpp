#include "TarselRuntime/Kernel/OperandList.h"

#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "TarselRuntime/Support/TarselError.h"

#include <cstring>
#include <string>
#include <utility>

namespace TarselRuntime {

namespace detail {

void throwOperandOutOfRange(std::span<const uint32_t> operandIndices, std::size_t registerCount,
                            int64_t position) {
  if (position < 0 || static_cast<uint64_t>(position) >= operandIndices.size())
    throw TarselError::invalidValue("Operand position " + std::to_string(position) +
                                    " is out of range for a call with " +
                                    std::to_string(operandIndices.size()) + " operands");
  const uint32_t number = operandIndices[static_cast<std::size_t>(position)];
  throw TarselError::invalidValue("Operand " + std::to_string(position) + " refers to register " +
                                  std::to_string(number) + ", but the register file has " +
                                  std::to_string(registerCount) + " registers");
}

std::optional<SharedNDArray> sharedNDArrayOf(const Operand &operand) {
  const UnsafeNDArrayReference *reference = operand.getIf<Operand::Kind::ndArray>();
  if (!reference)
    return std::nullopt;
  if (const auto *shared = std::get_if<SharedNDArray>(&reference->backing))
    return *shared;
  return std::get<NDArrayUnownedView>(reference->backing).takeShared();
}

std::optional<NDArrayRawView> rawViewOf(const Register &reg) {
  if (!reg)
    return std::nullopt;
  const UnsafeNDArrayReference *reference = reg->getIf<Operand::Kind::ndArray>();
  if (!reference)
    return std::nullopt;
  return NDArrayRawView(reference->unownedView());
}

const NDArrayDescriptor *arrayTypeOf(const Register &reg) {
  if (!reg)
    return nullptr;
  const auto *type = reg->getIf<Operand::Kind::type>();
  return type && *type ? (*type)->ndArrayDescriptor() : nullptr;
}

std::optional<TensorShapeAndType> tensorShapeAndTypeOf(const Register &reg) {
  if (const NDArrayDescriptor *descriptor = arrayTypeOf(reg))
    return TensorShapeAndType{descriptor->shape(), descriptor->scalarType()};
  if (!reg)
    return std::nullopt;
  if (const UnsafeNDArrayReference *reference = reg->getIf<Operand::Kind::ndArray>()) {
    return std::visit(
        [](const auto &array) {
          return TensorShapeAndType{array.shape().toVector(), array.scalarType()};
        },
        reference->backing);
  }
  return std::nullopt;
}

std::string registerContentDescription(const Register &reg) {
  if (!reg)
    return "an empty register";
  const std::string_view name = Operand::kindName(reg->kind());
  const bool vowel = name.starts_with("a") || name.starts_with("i") || name.starts_with("nd");
  return std::string(vowel ? "an " : "a ") + std::string(name);
}

void storeRegister(Register &reg, Operand value) {
  // The old value is released only after the new one is in place, so that
  // whatever its release sets off sees the register already written.
  Register previous = std::exchange(reg, std::move(value));
  (void)previous;
}

void makeArrayWritable(Register &reg) {
  UnsafeNDArrayReference *reference = reg ? reg->getIf<Operand::Kind::ndArray>() : nullptr;
  if (!reference)
    return;
  std::optional<SharedNDArray> array;
  if (const auto *shared = std::get_if<SharedNDArray>(&reference->backing)) {
    if (!shared->storage().box() || !shared->storage().box()->isReadOnly())
      return;
    array = *shared;
  } else {
    const NDArrayUnownedView &view = std::get<NDArrayUnownedView>(reference->backing);
    if (!view.multiStorageBox() || !view.multiStorageBox()->isReadOnly())
      return;
    array = view.takeShared();
  }
  // The whole buffer is copied and the offset kept, so every element the
  // layout reaches (whatever its strides) keeps its place.
  const NDArraySharedStorageBox &box = *array->storage().box();
  const int64_t size = box.bufferSize();
  std::shared_ptr<SharedMutableBytes> bytes = requireCPUBuffer(size, array->scalarType());
  if (size > 0)
    std::memcpy(bytes->start(), box.bufferStart(), static_cast<std::size_t>(size));
  SharedNDArray copy(NDArraySharedStorage(NDArraySharedStorageBox::make(std::move(bytes)), array->storage().offset()),
                     array->layout());
  storeRegister(reg, Operand(UnsafeNDArrayReference{std::move(copy)}));
}

void throwNotAnArray(int64_t position, const Register &reg) {
  throw TarselError::invalidValue("Operand " + std::to_string(position) + " holds " +
                                  registerContentDescription(reg) + ", not an NDArray");
}

} // namespace detail

namespace {

template <class T>
void checkStoreLength(std::span<const T> entries, int64_t count, const char *what) {
  if (static_cast<uint64_t>(entries.size()) != static_cast<uint64_t>(count))
    throw TarselError::invalidValue("Expected " + std::to_string(count) + " " + what +
                                    ", one per operand, but got " +
                                    std::to_string(entries.size()));
}

/// Stores make(entry) into each position whose entry is present. Every
/// register number is checked before anything is written, so a bad number
/// leaves no register half written.
template <class T, class Make>
void storePresent(const MutableOperandList &list, std::span<const std::optional<T>> entries,
                  const char *what, Make &&make) {
  checkStoreLength(entries, list.count(), what);
  for (int64_t position = 0; position < list.count(); ++position)
    (void)list.registerNumber(position);
  for (int64_t position = 0; position < list.count(); ++position)
    if (const auto &entry = entries[static_cast<std::size_t>(position)])
      list.store(position, make(*entry));
}

} // namespace

void OperandList::checkNotEmpty(const char *operation) const {
  if (operandIndices_.empty())
    throw TarselError::invalidValue(std::string("Cannot take the ") + operation +
                                    " operand of a call without operands");
}

std::optional<CustomObject> OperandList::popState(bool expected) {
  if (!expected)
    return std::nullopt;
  checkNotEmpty("state");
  const Operand *first = operand(0);
  if (!first)
    return std::nullopt;
  const CustomObject *object = first->getIf<Operand::Kind::custom>();
  if (!object)
    return std::nullopt;
  CustomObject result = *object;
  operandIndices_ = operandIndices_.subspan(1);
  return result;
}

std::shared_ptr<ComputeStream> OperandList::popComputeStream() {
  checkNotEmpty("compute stream");
  const Operand *first = operand(0);
  if (!first)
    return nullptr;
  const auto *stream = first->getIf<Operand::Kind::computeStream>();
  if (!stream)
    return nullptr;
  std::shared_ptr<ComputeStream> result = *stream;
  operandIndices_ = operandIndices_.subspan(1);
  return result;
}

SharedNDArray OperandList::sharedNDArray(int64_t position) const {
  const Register &reg = (*this)[position];
  std::optional<SharedNDArray> array = detail::sharedNDArrayOf(reg);
  if (!array)
    detail::throwNotAnArray(position, reg);
  return std::move(*array);
}

NDArrayRawView OperandList::rawTensorView(int64_t position) const {
  const Register &reg = (*this)[position];
  std::optional<NDArrayRawView> view = detail::rawViewOf(reg);
  if (!view)
    detail::throwNotAnArray(position, reg);
  return std::move(*view);
}

std::optional<NDArrayDescriptor> OperandList::tensorRequirements(int64_t position) const {
  if (const NDArrayDescriptor *descriptor = detail::arrayTypeOf((*this)[position]))
    return *descriptor;
  return std::nullopt;
}

CustomObject OperandList::custom(int64_t position) const {
  const Register &reg = (*this)[position];
  if (reg)
    if (const CustomObject *object = reg->getIf<Operand::Kind::custom>())
      return *object;
  throw TarselError::invalidValue("Operand " + std::to_string(position) + " holds " +
                                  detail::registerContentDescription(reg) +
                                  ", not a custom object");
}

NDArrayMutableRawView MutableOperandList::mutableRawTensorView(int64_t position) const {
  Register &reg = (*this)[position];
  detail::makeArrayWritable(reg);
  std::optional<NDArrayRawView> view = detail::rawViewOf(reg);
  if (!view)
    detail::throwNotAnArray(position, reg);
  return NDArrayMutableRawView(view->_view());
}

std::vector<std::optional<SharedNDArray>> OperandList::sharedNDArrays() const {
  std::vector<std::optional<SharedNDArray>> arrays;
  arrays.reserve(operandIndices_.size());
  for (int64_t position = 0; position < count(); ++position)
    arrays.push_back(detail::sharedNDArrayOf((*this)[position]));
  return arrays;
}

std::vector<int64_t> OperandList::tensorIndices() const {
  std::vector<int64_t> positions;
  for (int64_t position = 0; position < count(); ++position) {
    const Operand *value = operand(position);
    if (value && value->kind() == Operand::Kind::ndArray)
      positions.push_back(position);
  }
  return positions;
}

std::vector<std::optional<NDArrayDescriptor>> OperandList::tensorRequirementsList() const {
  std::vector<std::optional<NDArrayDescriptor>> requirements;
  requirements.reserve(operandIndices_.size());
  for (int64_t position = 0; position < count(); ++position)
    requirements.push_back(tensorRequirements(position));
  return requirements;
}

std::optional<CustomObject> MutableOperandList::state() const {
  if (operandIndices_.empty())
    throw TarselError::invalidValue("Cannot take the state operand of a call without operands");
  const Operand *first = operand(0);
  if (!first)
    return std::nullopt;
  const CustomObject *object = first->getIf<Operand::Kind::custom>();
  if (!object)
    return std::nullopt;
  return *object;
}

void MutableOperandList::storeSharedNDArrays(
    std::span<const std::optional<SharedNDArray>> arrays) const {
  storePresent(*this, arrays, "arrays",
               [](const SharedNDArray &array) { return Operand(UnsafeNDArrayReference{array}); });
}

void MutableOperandList::storeTensorRequirements(
    std::span<const std::optional<NDArrayDescriptor>> requirements) const {
  storePresent(*this, requirements, "array types", [](const NDArrayDescriptor &descriptor) {
    return Operand(OperandType::ndArray(descriptor));
  });
}

} // namespace TarselRuntime
