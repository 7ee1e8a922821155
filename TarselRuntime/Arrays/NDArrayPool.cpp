#include "TarselRuntime/Arrays/NDArrayPool.h"

#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace TarselRuntime {

NDArrayPool::NDArrayPool(Passkey) {
  // Room for every entry up front: the reclaim hook runs inside a box's
  // release and must not allocate.
  entries_.reserve(capacity);
}

std::shared_ptr<NDArraySharedStorageBox> NDArrayPool::allocate(int64_t byteCount,
                                                                ScalarType scalarType) {
  if (byteCount < 0)
    throw TarselError::invalidValue("Cannot allocate a negative number of bytes: " +
                                    std::to_string(byteCount));
  std::weak_ptr<NDArrayPool> weakPool = weak_from_this();

  std::shared_ptr<SharedMutableBytes> bytes;
  {
    // A kept buffer is reused when it is at most a quarter larger than asked.
    const int64_t limit = byteCount + byteCount / 4;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const PoolEntry &e) { return e.byteCount >= byteCount; });
    if (it != entries_.end() && it->byteCount <= limit) {
      bytes = it->state.bytes();
      entries_.erase(it);
    }
  }
  if (bytes) {
    // A reused buffer is handed out as new storage, so it must not show what
    // its earlier array held: it is cleared, outside the lock, like fresh
    // storage is.
    if (bytes->size() > 0)
      std::memset(bytes->start(), 0, static_cast<std::size_t>(bytes->size()));
  } else {
    // The heap is asked outside the lock.
    bytes = requireCPUBuffer(byteCount, scalarType);
  }
  return NDArraySharedStorageBox::make(
      std::move(bytes), [weakPool](NDArraySharedStorageBox::ReclaimState state) {
        // A box that outlives its pool frees its bytes as usual.
        if (std::shared_ptr<NDArrayPool> pool = weakPool.lock())
          pool->reclaim(std::move(state));
      });
}

void NDArrayPool::reclaim(NDArraySharedStorageBox::ReclaimState state) {
  const std::shared_ptr<SharedMutableBytes> &bytes = state.bytes();
  if (!bytes)
    return;
  const int64_t size = bytes->size();
  std::lock_guard<std::mutex> lock(mutex_);
  if (entries_.size() >= capacity)
    return;
  // After every entry of at most this size: equal sizes keep their return
  // order, so the earlier one is reused first.
  auto position = std::upper_bound(entries_.begin(), entries_.end(), size,
                                   [](int64_t b, const PoolEntry &e) { return b < e.byteCount; });
  entries_.insert(position, PoolEntry{size, std::move(state)});
}

std::vector<int64_t> NDArrayPool::keptByteCounts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int64_t> counts;
  counts.reserve(entries_.size());
  for (const PoolEntry &e : entries_)
    counts.push_back(e.byteCount);
  return counts;
}

} // namespace TarselRuntime
