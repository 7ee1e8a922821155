#pragma once
// IndexScratchBuffer: a short list of 64-bit indices that keeps up to ten of
// them inline, so that iterating over the indices of an array of up to ten
// dimensions needs no heap allocation. Longer lists live in a heap block of
// exactly their length.

#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace TarselRuntime {

class IndexScratchBuffer {
public:
  static constexpr std::int64_t inlineCapacity = 10;
  /// Counts must stay below 2^60, so the byte size of the heap block fits in
  /// a signed 64-bit integer.
  static constexpr std::int64_t countLimit = std::int64_t(1) << 60;

  /// `count` indices, each equal to `value`. All inline slots hold `value`
  /// too, also when a heap block is used.
  IndexScratchBuffer(std::int64_t value, std::int64_t count) {
    if (count < 0 || count >= countLimit)
      throw TarselError::invalidValue("IndexScratchBuffer count out of range");
    inlineSlots_.fill(value);
    if (count > inlineCapacity) {
      heap_ = std::make_unique_for_overwrite<std::int64_t[]>(static_cast<std::size_t>(count));
      std::fill_n(heap_.get(), count, value);
      heapCount_ = count;
      usesInlineStorage_ = false;
    }
    count_ = count;
  }

  IndexScratchBuffer(const IndexScratchBuffer &) = delete;
  IndexScratchBuffer &operator=(const IndexScratchBuffer &) = delete;

  /// Moving takes the indices; the source is left empty (count 0, inline).
  IndexScratchBuffer(IndexScratchBuffer &&other) noexcept
      : inlineSlots_(other.inlineSlots_), heap_(std::move(other.heap_)),
        heapCount_(other.heapCount_), usesInlineStorage_(other.usesInlineStorage_),
        count_(other.count_) {
    other.reset();
  }
  IndexScratchBuffer &operator=(IndexScratchBuffer &&other) noexcept {
    if (this != &other) {
      inlineSlots_ = other.inlineSlots_;
      heap_ = std::move(other.heap_);
      heapCount_ = other.heapCount_;
      usesInlineStorage_ = other.usesInlineStorage_;
      count_ = other.count_;
      other.reset();
    }
    return *this;
  }

  std::int64_t count() const noexcept { return count_; }
  /// True when no heap block is used (count of at most ten).
  bool usesInlineStorage() const noexcept { return usesInlineStorage_; }

  std::span<const std::int64_t> span() const noexcept {
    if (usesInlineStorage_)
      return {inlineSlots_.data(), static_cast<std::size_t>(count_)};
    return {heap_.get(), static_cast<std::size_t>(heapCount_)};
  }
  std::span<std::int64_t> mutableSpan() noexcept {
    if (usesInlineStorage_)
      return {inlineSlots_.data(), static_cast<std::size_t>(count_)};
    return {heap_.get(), static_cast<std::size_t>(heapCount_)};
  }

private:
  void reset() noexcept {
    heap_.reset();
    heapCount_ = 0;
    usesInlineStorage_ = true;
    count_ = 0;
  }

  std::array<std::int64_t, inlineCapacity> inlineSlots_;
  std::unique_ptr<std::int64_t[]> heap_;
  std::int64_t heapCount_ = 0;
  bool usesInlineStorage_ = true;
  std::int64_t count_ = 0;
};

/// `count` indices, each equal to `value` (the inline slots as well).
inline IndexScratchBuffer indexScratchBuffer(std::int64_t repeating, std::int64_t count) {
  return IndexScratchBuffer(repeating, count);
}

} // namespace TarselRuntime
