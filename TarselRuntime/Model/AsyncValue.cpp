#include "TarselRuntime/Model/AsyncValue.h"

#include "TarselRuntime/Support/TarselError.h"

namespace TarselRuntime {

AsyncValue::AsyncValue(UnderlyingValue value, std::optional<AsyncEvent> event)
    : value_(std::move(value)), event_(std::move(event)) {
  if (const auto *image = std::get_if<std::shared_ptr<PixelBuffer>>(&value_); image && !*image)
    throw TarselError::invalidValue("An asynchronous image value needs a pixel buffer.");
}

namespace {
AsyncValue::UnderlyingValue frozen(const AsyncMutableValue &value) {
  const AsyncMutableValue::Storage &storage = *value.storage();
  if (const auto *array = storage.ownedOperand.getIf<Operand::Kind::ndArray>()) {
    const auto *shared = std::get_if<SharedNDArray>(&array->backing);
    if (!shared)
      throw TarselError::invalidValue("Cannot make AsyncValue from AsyncMutableValue with unowned NDArray backing");
    if (storage.originallyAliased)
      return *shared;
    return shared->unsafeCoW();
  }
  if (const auto *image = storage.ownedOperand.getIf<Operand::Kind::image>())
    return *image;
  throw TarselError::invalidValue("Cannot make AsyncValue from AsyncMutableValue with operand " +
                                  std::string(Operand::kindName(storage.ownedOperand.kind())));
}
} // namespace

AsyncValue::AsyncValue(const AsyncMutableValue &value) : value_(frozen(value)), event_(value.storage()->event) {}

std::optional<NDArray> AsyncValue::ndArray() const {
  if (const auto *array = std::get_if<NDArray>(&value_))
    return *array;
  if (const auto *shared = std::get_if<SharedNDArray>(&value_))
    return shared->copyToNewStorage();
  return std::nullopt;
}

AsyncMutableValue::AsyncMutableValue(NDArray array) {
  (void)array.mutableRawView(); // makes the storage the array's own
  storage_ = std::make_shared<Storage>(Storage{
      Operand(UnsafeNDArrayReference{SharedNDArray(array.storage(), array.layout())}), false, std::nullopt});
}

AsyncMutableValue::AsyncMutableValue(const InferenceValue::Descriptor &descriptor)
    : storage_(std::make_shared<Storage>(
          Storage{InferenceValue::allocate(descriptor, false).takeOperand(), false, std::nullopt})) {}

std::optional<NDArray> AsyncMutableValue::ndArray() const {
  if (storage_->ownedOperand.kind() != Operand::Kind::ndArray)
    return std::nullopt;
  if (storage_->originallyAliased)
    if (const auto *shared =
            std::get_if<SharedNDArray>(&storage_->ownedOperand.getIf<Operand::Kind::ndArray>()->backing))
      return shared->copyToNewStorage();
  return InferenceValue::fromOperand(storage_->ownedOperand).takeTensor();
}

} // namespace TarselRuntime
