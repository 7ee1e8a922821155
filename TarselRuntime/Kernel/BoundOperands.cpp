#include "TarselRuntime/Kernel/BoundOperands.h"

#include "TarselRuntime/Support/TarselError.h"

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
      detail::checkedInoutOutputPosition(inoutIndex, descriptor_, count());
  if (!position)
    return std::nullopt;
  return operands_.readOnly().tensorShapeAndType(*position);
}

} // namespace TarselRuntime
