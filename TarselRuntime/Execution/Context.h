#pragma once
// Context: the typed slots that carry state between the phases of an
// executable. Program code reads and writes them with the getcontext and
// setcontext operations; the context kernels create them. A context is
// shared between the asynchronous calls of a run, so every slot access
// takes the context's lock.

#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/OperandType.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace TarselRuntime {

class Context {
public:
  /// A context with one empty slot per slot type of `type`, which must be a
  /// context type: another kind throws TarselError (invalidValue) "Context
  /// must be constructed with a .context type".
  explicit Context(const OperandType &type);

  Context(const Context &) = delete;
  Context &operator=(const Context &) = delete;

  const std::vector<OperandType> &slotTypes() const noexcept { return slotTypes_; }
  std::size_t slotCount() const noexcept { return slotTypes_.size(); }

  /// A copy of slot `index` (empty when nothing was stored). An index out of
  /// range throws TarselError (invalidValue).
  Register slot(std::size_t index) const;
  /// Replaces slot `index`; the previous value is released after the lock
  /// is dropped. An index out of range throws TarselError (invalidValue).
  void setSlot(std::size_t index, Register value);

private:
  void checkIndex(std::size_t index) const;

  const std::vector<OperandType> slotTypes_;
  mutable std::mutex mutex_;
  std::vector<Register> slots_;
};

} // namespace TarselRuntime
