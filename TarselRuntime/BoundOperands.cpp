#include "TarselRuntime/BoundOperands.h"

#include "TarselRuntime/TarselError.h"

#include <string>

namespace TarselRuntime {

void MutableBoundOperands::setNDArray(UniqueNDArray array, int64_t position) const {
  (void)operands_.registerNumber(position);
  operands_.store(position, std::move(InferenceValue(std::move(array))).takeOperand());
}

void MutableBoundOperands::setValue(InferenceValue value, int64_t position) const {
  operands_.store(position, std::move(value).takeOperand());
}

std::optional<TensorShapeAndType>
TypeInferenceResult::tensorShapeAndTypeAtInout(int64_t inoutIndex) const {
  const std::optional<int64_t> position =
      detail::inoutOutputPosition(inoutIndex, descriptor_.outputCount(), [&](int64_t output) {
        return descriptor_.outputIntent(output);
      });
  if (!position)
    return std::nullopt;
  if (*position >= count())
    throw TarselError::invalidValue("In-out output " + std::to_string(inoutIndex) +
                                    " is output " + std::to_string(*position) +
                                    ", but the call has " + std::to_string(count()) + " outputs");
  return operands_.readOnly().tensorShapeAndType(*position);
}

} // namespace TarselRuntime
