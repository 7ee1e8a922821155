#include "TarselRuntime/Execution/Context.h"

#include "TarselRuntime/Support/TarselError.h"

#include <string>
#include <utility>

namespace TarselRuntime {

namespace {
const std::vector<OperandType> &contextSlotTypes(const OperandType &type) {
  const std::vector<OperandType> *types = type.contextTypes();
  if (!types)
    throw TarselError::invalidValue("Context must be constructed with a .context type");
  return *types;
}
} // namespace

Context::Context(const OperandType &type) : slotTypes_(contextSlotTypes(type)), slots_(slotTypes_.size()) {}

void Context::checkIndex(std::size_t index) const {
  if (index >= slotTypes_.size())
    throw TarselError::invalidValue("Context slot " + std::to_string(index) + " is out of range; the context has " +
                                    std::to_string(slotTypes_.size()) + " slots.");
}

Register Context::slot(std::size_t index) const {
  checkIndex(index);
  std::lock_guard lock(mutex_);
  return slots_[index];
}

void Context::setSlot(std::size_t index, Register value) {
  checkIndex(index);
  {
    std::lock_guard lock(mutex_);
    std::swap(slots_[index], value);
  }
  // `value` now holds the previous content; releasing it may run arbitrary
  // destructors, which must not run under the lock.
}

} // namespace TarselRuntime
