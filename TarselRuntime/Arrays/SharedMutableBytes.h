#pragma once
// The reference-counted owner of one raw byte range and of the routine that
// gives it back (frees a heap block, unmaps a file, or does nothing for
// memory that someone else owns). Array storage boxes, the array pool and
// wrapped caller memory all hold their bytes through it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace TarselRuntime {

class SharedMutableBytes {
public:
  /// A byte range [start, end). The start is null for an empty range
  /// without memory behind it.
  struct Buffer {
    std::byte *start = nullptr;
    std::byte *end = nullptr;

    int64_t size() const { return start ? static_cast<int64_t>(end - start) : 0; }
    std::span<std::byte> span() const {
      return start ? std::span<std::byte>(start, end) : std::span<std::byte>();
    }
    friend bool operator==(const Buffer &, const Buffer &) = default;
  };

  /// Called once, with the buffer, when the last reference goes away; the
  /// state it captured is released right after the call.
  using Deallocator = std::function<void(Buffer)>;

  SharedMutableBytes(Buffer buffer, Deallocator deallocator)
      : buffer_(buffer), deallocator_(std::move(deallocator)) {}
  ~SharedMutableBytes();

  SharedMutableBytes(const SharedMutableBytes &) = delete;
  SharedMutableBytes &operator=(const SharedMutableBytes &) = delete;

  static std::shared_ptr<SharedMutableBytes> make(Buffer buffer, Deallocator deallocator) {
    return std::make_shared<SharedMutableBytes>(buffer, std::move(deallocator));
  }

  const Buffer &buffer() const { return buffer_; }
  std::byte *start() const { return buffer_.start; }
  std::byte *end() const { return buffer_.end; }
  /// end - start; 0 without a start.
  int64_t size() const { return buffer_.size(); }

  /// The deallocator of heap blocks: frees the start when it is not null.
  static void freeHeapBlock(Buffer buffer);

private:
  Buffer buffer_;
  Deallocator deallocator_;
};

} // namespace TarselRuntime
