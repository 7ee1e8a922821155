#include "TarselRuntime/Model/NamedInputs.h"

#include "TarselRuntime/Arrays/UnsafeNDArrayReference.h"

#include <optional>

namespace TarselRuntime {

void InferenceFunctionInputs::insertView(const InferenceValue::View &view, std::string name) {
  std::optional<Operand> operand;
  if (std::optional<NDArrayRawView> array = view.ndArray())
    operand.emplace(UnsafeNDArrayReference{array->_view()});
  else
    operand.emplace(view.image());
  operands.insert_or_assign(std::move(name), std::move(*operand));
}

} // namespace TarselRuntime
