#pragma once
// Who owns the bytes of an array and how they are shared, allocated and
// given back. Arrays and shared arrays hold a counted reference to a storage
// box plus a byte offset; the box owns a SharedMutableBytes. Bytes come
// zeroed from the heap through allocateCPUBuffer, are wrapped from
// caller-owned memory, or are recycled (and cleared) by the array pool
// through the box's deallocation hook.

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/SharedBytes.h"
#include "TarselRuntime/Arrays/SharedMutableBytes.h"
#include "TarselRuntime/Support/ScalarType.h"
#include "TarselRuntime/Support/TarselError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

namespace TarselRuntime {

/// The `bytes` case of a storage backing: plain CPU bytes.
struct NDArraySharedStorageBytes {
  std::shared_ptr<SharedMutableBytes> bytes;
};

/// What a storage box stands for. Only plain bytes exist.
using NDArraySharedStorageBacking = std::variant<NDArraySharedStorageBytes>;

/// The reference-counted owner of an array's bytes. When its last reference
/// goes away it first offers its bytes to its deallocation hook (set only by
/// the array pool, which may keep them for reuse), then releases the hook,
/// then its bytes (whose deallocator runs if nobody else holds them).
/// Boxes live in std::shared_ptr (make()); a view that refers to a box
/// without retaining it can take a new reference through shared_from_this.
class NDArraySharedStorageBox : public std::enable_shared_from_this<NDArraySharedStorageBox> {
public:
  /// What the deallocation hook receives.
  struct ReclaimState {
    NDArraySharedStorageBacking baseBacking;

    const std::shared_ptr<SharedMutableBytes> &bytes() const {
      return std::get<NDArraySharedStorageBytes>(baseBacking).bytes;
    }
  };
  using OnDeallocate = std::function<void(ReclaimState)>;

  static constexpr NDArrayDescriptor::StorageKind baseKind = NDArrayDescriptor::StorageKind::bytes;

  explicit NDArraySharedStorageBox(std::shared_ptr<SharedMutableBytes> ownedBytes,
                                   OnDeallocate onDeallocate = {})
      : onDeallocate_(std::move(onDeallocate)), ownedBytes_(std::move(ownedBytes)) {}
  ~NDArraySharedStorageBox();

  NDArraySharedStorageBox(const NDArraySharedStorageBox &) = delete;
  NDArraySharedStorageBox &operator=(const NDArraySharedStorageBox &) = delete;

  static std::shared_ptr<NDArraySharedStorageBox> make(std::shared_ptr<SharedMutableBytes> bytes,
                                                       OnDeallocate onDeallocate = {}) {
    return std::make_shared<NDArraySharedStorageBox>(std::move(bytes), std::move(onDeallocate));
  }

  /// May be null: a box without bytes.
  const std::shared_ptr<SharedMutableBytes> &ownedBytes() const { return ownedBytes_; }
  bool hasDeallocationHook() const { return static_cast<bool>(onDeallocate_); }

  /// Whether the bytes must never be written, such as a window onto a
  /// read-only file mapping. Arrays over such a box copy the bytes before
  /// their first write, even when they hold the box alone.
  bool isReadOnly() const { return readOnly_; }
  void markReadOnly() { readOnly_ = true; }

  /// Start of the owned buffer; null without a buffer.
  std::byte *bufferStart() const { return ownedBytes_ ? ownedBytes_->start() : nullptr; }
  /// Length of the owned buffer; 0 without a buffer.
  int64_t bufferSize() const { return ownedBytes_ ? ownedBytes_->size() : 0; }

private:
  OnDeallocate onDeallocate_;
  std::shared_ptr<SharedMutableBytes> ownedBytes_;
  bool readOnly_ = false;
};

/// A counted reference to a storage box and the byte offset of an array's
/// first byte in the box's buffer. Copies share the box.
class NDArraySharedStorage {
public:
  using Box = NDArraySharedStorageBox;

  /// Storage over an existing box; a null box is refused.
  explicit NDArraySharedStorage(std::shared_ptr<Box> box, int64_t offset = 0);
  /// Wraps caller-owned bytes: `deallocator` is called once, with this range,
  /// when the last holder of the bytes goes away. Offset 0.
  NDArraySharedStorage(std::span<std::byte> bytes, SharedMutableBytes::Deallocator deallocator);
  /// Fresh zeroed storage of the descriptor's minimum byte count, offset 0.
  /// Dynamic shapes are errors; a heap refusal throws as requireCPUBuffer.
  explicit NDArraySharedStorage(const NDArrayDescriptor &requirements);

  /// Storage over constant bytes, without copying them: a box over exactly
  /// the window's bytes, marked read-only (arrays over it copy before their
  /// first write), whose release only drops the window and with it the
  /// reference on its backing (such as a program's read-only mapping).
  /// Offset 0.
  static NDArraySharedStorage readOnly(SharedBytes bytes);
  /// Fresh zeroed storage of `byteCount` bytes in a box without hook,
  /// offset 0. A heap refusal is logged and thrown as requireCPUBuffer.
  static NDArraySharedStorage allocate(int64_t byteCount, ScalarType scalarType);

  const std::shared_ptr<Box> &box() const { return box_; }
  int64_t offset() const { return offset_; }
  /// Start of the box's buffer (not moved by the offset); may be null.
  std::byte *baseAddress() const { return box_ ? box_->bufferStart() : nullptr; }
  /// Bytes from the offset to the buffer's end: (end - start) - offset.
  /// Negative when the offset lies beyond the buffer.
  int64_t availableByteCount() const;
  /// Whether this value holds the only reference to its box.
  bool isUniquelyReferenced() const { return box_ && box_.use_count() == 1; }

  /// The writable range from start + offset to the buffer's end. An offset
  /// outside the buffer is refused; a buffer without a start gives an empty
  /// range at offset 0.
  SharedMutableBytes::Buffer bytesFromOffset() const;

  /// Calls `body` with the writable bytes from the offset to the buffer's
  /// end and returns its result; errors of `body` pass through.
  template <class Body>
  auto withUnsafeMutableBytes(Body &&body) const
      -> std::invoke_result_t<Body, std::span<std::byte>> {
    return std::forward<Body>(body)(bytesFromOffset().span());
  }

private:
  std::shared_ptr<Box> box_;
  int64_t offset_ = 0;
};

/// A block of `byteCount` zeroed heap bytes, or null when the heap refuses
/// (the refusal is logged and printed with the system's error text). The
/// block is given back with std::free. A negative count is refused.
std::byte *allocateHeapMemory(int64_t byteCount);

/// A new bytes object over exactly `byteCount` zeroed heap bytes whose
/// deallocator frees them, or null when the heap refuses (logged, naming
/// `scalarType`). The start is aligned as malloc aligns (for every scalar
/// type), and arrays over the bytes never expose what the memory held
/// before. The bytes come from calloc, which takes large blocks as fresh
/// zero pages of the system without touching them and clears only reused
/// heap memory, which is warm in the cache; mapping pages explicitly for
/// mid-sized blocks would make the first write of each page fault instead,
/// which costs far more (bench/AllocationBench).
std::shared_ptr<SharedMutableBytes> allocateCPUBuffer(int64_t byteCount, ScalarType scalarType);

/// The bytes of a resolved descriptor: its minimum byte count through
/// allocateCPUBuffer; null when the heap refuses.
std::shared_ptr<SharedMutableBytes> allocateStorageBytes(const NDArrayDescriptor &descriptor);

/// allocateCPUBuffer that throws instead of returning null: TarselError
/// (outOfMemory) "Cannot allocate <n> bytes for tensor<float32>."
std::shared_ptr<SharedMutableBytes> requireCPUBuffer(int64_t byteCount, ScalarType scalarType);

/// "Failed to allocate CPU buffer for tensor<float32> (requested 24 bytes)"
std::string cpuBufferFailureMessage(int64_t byteCount, ScalarType scalarType);

} // namespace TarselRuntime
