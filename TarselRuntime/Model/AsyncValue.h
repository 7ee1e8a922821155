#pragma once
// Values exchanged with a compute stream by the encode path. An AsyncValue is
// an immutable array or image (an input of an encode, or an output one
// produced); an AsyncMutableValue is a state or an output buffer that an
// encode writes into, shared by all its copies. Both carry the event of the
// stream that last encoded work on them. On this system encoded work has
// finished when the encode returns, so nothing ever waits on an event.

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/NamedMutableViews.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/ComputeStream.h"
#include "TarselRuntime/Program/PixelBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace TarselRuntime {

/// The stream that last encoded work on a value, and the point on it.
struct AsyncEvent {
  std::shared_ptr<ComputeStream> stream;
  uint64_t syncPoint = 0;
};

class AsyncMutableValue;

class AsyncValue {
public:
  using UnderlyingValue = std::variant<SharedNDArray, NDArray, std::shared_ptr<PixelBuffer>>;

  /// Shares the array's storage; no event.
  explicit AsyncValue(NDArray array) : value_(std::move(array)) {}
  /// Refuses a null image with TarselError (invalidValue).
  AsyncValue(UnderlyingValue value, std::optional<AsyncEvent> event);
  /// Freezes the mutable value's current contents (shared, not copied) and
  /// takes its event.
  explicit AsyncValue(const AsyncMutableValue &value);

  InferenceValue::Kind kind() const {
    return value_.index() == 2 ? InferenceValue::Kind::image : InferenceValue::Kind::ndArray;
  }
  const UnderlyingValue &value() const noexcept { return value_; }
  const std::optional<AsyncEvent> &event() const noexcept { return event_; }
  /// The array (a shared array is read as a copy in new storage); none for
  /// an image.
  std::optional<NDArray> ndArray() const;

private:
  UnderlyingValue value_;
  std::optional<AsyncEvent> event_;
};

class AsyncMutableValue {
public:
  struct Storage {
    Operand ownedOperand;
    bool originallyAliased = false;
    std::optional<AsyncEvent> event;
  };

  /// Takes the array over, on a private copy of its bytes when anybody else
  /// still holds them.
  explicit AsyncMutableValue(NDArray array);
  /// A fresh array (not from any pool) or image for a resolved descriptor.
  explicit AsyncMutableValue(const InferenceValue::Descriptor &descriptor);

  const std::shared_ptr<Storage> &storage() const noexcept { return storage_; }
  /// The array over the same storage; none for an image.
  std::optional<NDArray> ndArray() const;

private:
  std::shared_ptr<Storage> storage_;
};

struct AsyncMutableViews {
  InferenceNameMap<std::shared_ptr<AsyncMutableValue::Storage>> entries;

  /// Stores the value's storage (shared) under `name`, replacing an entry.
  void insert(const AsyncMutableValue &value, std::string name) {
    entries.insert_or_assign(std::move(name), value.storage());
  }
  /// Sets every storage's event.
  void recordEvent(const std::shared_ptr<ComputeStream> &stream, uint64_t syncPoint) const {
    for (const auto &[name, storage] : entries)
      storage->event = AsyncEvent{stream, syncPoint};
  }
};

} // namespace TarselRuntime
