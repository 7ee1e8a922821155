#pragma once
// A window onto part of a SharedMutableBytes range that keeps its owner
// alive. Slicing never copies.

#include "TarselRuntime/Arrays/SharedMutableBytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace TarselRuntime {

class SharedBytes {
public:
  /// The bytes [startIndex, startIndex + count) of `backing`. Throws
  /// TarselError when the backing is null, a value is negative or the window
  /// runs past the backing range.
  SharedBytes(std::shared_ptr<SharedMutableBytes> backing, int64_t startIndex, int64_t count);
  /// A window over the whole backing range.
  explicit SharedBytes(std::shared_ptr<SharedMutableBytes> backing);

  int64_t startIndex() const { return startIndex_; }
  int64_t count() const { return count_; }
  const std::shared_ptr<SharedMutableBytes> &backing() const { return backing_; }

  const std::byte *data() const {
    return backing_->start() ? backing_->start() + startIndex_ : nullptr;
  }
  std::span<const std::byte> span() const {
    return data() ? std::span<const std::byte>(data(), static_cast<std::size_t>(count_))
                  : std::span<const std::byte>();
  }

  /// The bytes [lower, upper) of this window, sharing its backing. The range
  /// must lie inside the window (0 <= lower <= upper <= count); a bad range
  /// throws TarselError.
  SharedBytes slice(int64_t lower, int64_t upper) const;
  /// The bytes from position p (0 <= p <= count) to the end of the window.
  SharedBytes slice(int64_t from) const;

private:
  std::shared_ptr<SharedMutableBytes> backing_;
  int64_t startIndex_;
  int64_t count_;
};

} // namespace TarselRuntime
