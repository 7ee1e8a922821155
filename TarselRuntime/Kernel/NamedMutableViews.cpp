#include "TarselRuntime/Kernel/NamedMutableViews.h"

#include "TarselRuntime/Arrays/UnsafeNDArrayReference.h"
#include "TarselRuntime/Support/Log.h"

#include <optional>

namespace TarselRuntime {

void InferenceFunctionMutableViews::insertView(InferenceValue::MutableView view,
                                               std::string name) {
  std::optional<Operand> operand;
  if (std::optional<NDArrayMutableRawView> array = view.ndArray())
    operand.emplace(UnsafeNDArrayReference{array->_view()});
  else
    operand.emplace(view.image());
  operands.insert_or_assign(std::move(name), std::move(*operand));
}

std::vector<std::string> InferenceFunctionOutputs::names() const {
  std::vector<std::string> result;
  result.reserve(outputs.size());
  for (const auto &entry : outputs)
    result.push_back(entry.first);
  return result;
}

std::optional<InferenceValue> InferenceFunctionOutputs::remove(std::string_view name) {
  auto it = outputs.find(name);
  if (it == outputs.end())
    return std::nullopt;
  std::optional<InferenceValue> value = std::move(it->second);
  outputs.erase(it);
  if (!value)
    Log::emit("Output was found but was nil?", Log::Severity::error);
  return value;
}

} // namespace TarselRuntime
