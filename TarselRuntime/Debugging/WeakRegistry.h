#pragma once
// WeakRegistry remembers objects without keeping them alive: the debugger
// registers the call table of every executable state in one, so switching
// it on reaches every call table that still exists. NDArrayLifetimeGuard
// keeps arrays alive while the runtime waits in a debugger stopping point.

#include "TarselRuntime/Arrays/SharedNDArray.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace TarselRuntime {

/// A counted holder of a weak reference; `value()` is null once the object
/// is gone.
template <class T> class WeakReference {
public:
  explicit WeakReference(const std::shared_ptr<T> &object) : value_(object) {}

  std::shared_ptr<T> value() const { return value_.lock(); }

private:
  std::weak_ptr<T> value_;
};

/// Weak references in registration order, behind the registry's own mutex.
/// An object registered twice is listed twice.
template <class T> class WeakRegistry {
public:
  void registerObject(const std::shared_ptr<T> &object) {
    std::lock_guard<std::mutex> guard(lock_);
    dropDeadEntries();
    entries_.push_back(std::make_shared<WeakReference<T>>(object));
  }

  /// Strong references to the objects still alive, in registration order;
  /// the dead entries are dropped.
  std::vector<std::shared_ptr<T>> allValues() {
    std::lock_guard<std::mutex> guard(lock_);
    dropDeadEntries();
    std::vector<std::shared_ptr<T>> values;
    values.reserve(entries_.size());
    for (const auto &entry : entries_)
      if (std::shared_ptr<T> object = entry->value())
        values.push_back(std::move(object));
    return values;
  }

  /// The number of entries kept, dead or alive.
  std::size_t entryCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_.size();
  }

private:
  /// Stable in-place compaction of the entries whose object is alive.
  void dropDeadEntries() {
    std::erase_if(entries_, [](const std::shared_ptr<WeakReference<T>> &entry) { return !entry->value(); });
  }

  mutable std::mutex lock_;
  std::vector<std::shared_ptr<WeakReference<T>>> entries_;
};

/// Keeps arrays alive; copies share the list, and the arrays live at least
/// as long as any copy.
class NDArrayLifetimeGuard {
public:
  explicit NDArrayLifetimeGuard(std::vector<SharedNDArray> tensors)
      : inner_(std::make_shared<const std::vector<SharedNDArray>>(std::move(tensors))) {}

  const std::vector<SharedNDArray> &tensors() const { return *inner_; }

private:
  std::shared_ptr<const std::vector<SharedNDArray>> inner_;
};

} // namespace TarselRuntime
