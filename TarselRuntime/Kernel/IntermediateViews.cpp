#include "TarselRuntime/Kernel/IntermediateViews.h"

#include "TarselRuntime/Support/TarselError.h"

#include <string>

namespace TarselRuntime::Intermediate {

namespace {
std::string describe(const Identifier &identifier) {
  std::string text = "position " + std::to_string(identifier.position);
  if (identifier.name)
    text += " (\"" + *identifier.name + "\")";
  return text;
}
} // namespace

std::vector<Identifier> Views::keys() const {
  std::vector<Identifier> identifiers;
  identifiers.reserve(operands_.size());
  for (const auto &entry : operands_)
    identifiers.push_back(entry.first);
  return identifiers;
}

InferenceValue::View Views::operator[](const Identifier &identifier) const {
  auto found = operands_.find(identifier);
  if (found == operands_.end())
    throw TarselError::invalidValue("No intermediate " + std::string(rawValue(kind_)) + " is recorded at " +
                                    describe(identifier));
  return InferenceValue::View::borrowing(found->second);
}

void Views::insert(const InferenceValue::View &view, const Identifier &identifier) {
  if (std::optional<NDArrayRawView> array = view.ndArray())
    operands_.insert_or_assign(identifier, Operand(UnsafeNDArrayReference{array->_view()}));
  else
    operands_.insert_or_assign(identifier, Operand(view.image()));
}

} // namespace TarselRuntime::Intermediate
