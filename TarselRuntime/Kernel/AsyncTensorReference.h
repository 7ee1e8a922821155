#pragma once
// AsyncTensorReference: a tensor that is produced asynchronously, as the
// event that tells when its contents are complete and a reference to its
// storage. A task that needs the contents waits on the event first.

#include "TarselRuntime/Arrays/UnsafeNDArrayReference.h"
#include "TarselRuntime/Program/CPUEvent.h"
#include "TarselRuntime/Support/TarselError.h"

#include <memory>
#include <utility>
#include <variant>

namespace TarselRuntime {

struct AsyncTensorReference {
  /// What signals completion. Tensors produced on the CPU are the only kind;
  /// the union leaves room for other producers.
  using Event = std::variant<std::shared_ptr<CPUEvent>>;

  Event event;
  UnsafeNDArrayReference buffer;

  /// Refuses an empty event, which no waiter could ever wait on.
  AsyncTensorReference(Event event, UnsafeNDArrayReference buffer)
      : event(std::move(event)), buffer(std::move(buffer)) {
    if (!std::get<std::shared_ptr<CPUEvent>>(this->event))
      throw TarselError::invalidValue("An asynchronous tensor needs a CPU event.");
  }

  /// The CPU event of the tensor.
  const std::shared_ptr<CPUEvent> &cpuEvent() const { return std::get<std::shared_ptr<CPUEvent>>(event); }
};

} // namespace TarselRuntime
