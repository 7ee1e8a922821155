#pragma once
// Recycles the heap buffers of arrays that are made again and again. A box
// handed out by the pool carries a deallocation hook: when its last holder
// goes away the hook gives the bytes back to the pool instead of the heap,
// and a later request of about the same size reuses them, cleared.

#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "TarselRuntime/Support/ScalarType.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace TarselRuntime {

class NDArrayPool : public std::enable_shared_from_this<NDArrayPool> {
  struct Passkey {};

public:
  /// The most buffers the pool keeps; further returned buffers are freed.
  static constexpr std::size_t capacity = 15;

  struct PoolEntry {
    /// Length of the kept buffer.
    int64_t byteCount;
    /// Holds the kept bytes.
    NDArraySharedStorageBox::ReclaimState state;
  };

  /// Pools are always shared: boxes reach their pool through a weak reference.
  static std::shared_ptr<NDArrayPool> make() { return std::make_shared<NDArrayPool>(Passkey{}); }
  explicit NDArrayPool(Passkey);

  NDArrayPool(const NDArrayPool &) = delete;
  NDArrayPool &operator=(const NDArrayPool &) = delete;

  /// A new box over at least `byteCount` bytes: the smallest kept buffer
  /// that is large enough and at most a quarter larger, or fresh heap bytes.
  /// Every byte of the buffer starts zeroed either way: a kept buffer is
  /// cleared before it is handed out again. The box returns its bytes to
  /// this pool when it dies. A heap refusal is logged and thrown as
  /// requireCPUBuffer throws it.
  std::shared_ptr<NDArraySharedStorageBox> allocate(int64_t byteCount, ScalarType scalarType);

  /// The byte counts of the kept buffers, smallest first.
  std::vector<int64_t> keptByteCounts() const;

private:
  void reclaim(NDArraySharedStorageBox::ReclaimState state);

  mutable std::mutex mutex_;
  std::vector<PoolEntry> entries_;
};

} // namespace TarselRuntime
