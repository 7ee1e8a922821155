#pragma once
// Iteration over the element offsets of a strided, possibly interleaved and
// possibly broadcast layout, in row-major index order (last index fastest).
// Offsets are counted in elements relative to the view's first element; the
// caller scales them by the element size (or bit width for packed types).
//
// A sequence makes one heap block of 5 × rank words when it is built and
// none afterwards; next() touches only the dimensions whose counters roll
// over, so kernels can call it in their innermost loops.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace TarselRuntime {

class ElementOffsetSequence {
public:
  /// Checks the lists (equal counts, factors of at least 1, extents of at
  /// least 0, offsets that fit 64 bits). An empty interleave means all 1.
  ElementOffsetSequence(std::span<const int64_t> shape, std::span<const int64_t> strides,
                        std::span<const int64_t> interleave = {});

  ElementOffsetSequence(ElementOffsetSequence &&) noexcept = default;
  ElementOffsetSequence &operator=(ElementOffsetSequence &&) noexcept = default;
  ElementOffsetSequence(const ElementOffsetSequence &) = delete;
  ElementOffsetSequence &operator=(const ElementOffsetSequence &) = delete;

  /// The next element offset, or nothing once every element was handed out.
  std::optional<int64_t> next() {
    int64_t offset;
    if (!advance(offset))
      return std::nullopt;
    return offset;
  }

  /// The same step for loops that keep the offset in a local variable.
  bool advance(int64_t &offset) {
    if (isEmpty_)
      return false;
    if (shouldReturnInitialOffset_) {
      shouldReturnInitialOffset_ = false;
      offset = lastOffset_;
      return true;
    }
    int64_t *counters = lastIndex();
    const int64_t *shape = this->shape().data();
    const int64_t *strides = this->strides().data();
    const int64_t *passes = sizeOfDimensionWithoutPadding().data();
    int64_t delta = 0;
    for (int64_t d = rank_ - 1; d >= 0; --d) {
      const int64_t counter = ++counters[d];
      if (d == interleavedDim_) {
        delta += 1;
        if (counter % interleaveFactor_ == 0)
          delta += strides[d] - interleaveFactor_;
      } else {
        delta += strides[d];
      }
      if (counter < shape[d]) {
        lastOffset_ += delta;
        offset = lastOffset_;
        return true;
      }
      counters[d] = 0;
      delta -= passes[d];
    }
    // Every counter rolled over: the walk is complete and stays complete.
    isEmpty_ = true;
    return false;
  }

  int64_t rank() const { return rank_; }
  std::span<const int64_t> shape() const { return slice(0); }
  std::span<const int64_t> strides() const { return slice(1); }
  std::span<const int64_t> interleave() const { return slice(2); }
  /// Per dimension, the offset distance a full pass over it covers.
  std::span<const int64_t> sizeOfDimensionWithoutPadding() const { return slice(3); }
  /// The first dimension whose factor is not 1, or −1.
  int64_t interleavedDim() const { return interleavedDim_; }
  /// That dimension's factor, or −1.
  int64_t interleaveFactor() const { return interleaveFactor_; }
  int64_t lastOffset() const { return lastOffset_; }
  bool isEmpty() const { return isEmpty_; }

private:
  std::span<const int64_t> slice(int64_t k) const {
    return {buffer_.get() + k * rank_, static_cast<std::size_t>(rank_)};
  }
  int64_t *lastIndex() { return buffer_.get() + 4 * rank_; }

  std::unique_ptr<int64_t[]> buffer_;
  int64_t rank_ = 0;
  int64_t interleavedDim_ = -1;
  int64_t interleaveFactor_ = -1;
  int64_t lastOffset_ = 0;
  bool shouldReturnInitialOffset_ = true;
  bool isEmpty_ = false;
};

/// A sequence over the given lists; an empty interleave means all 1.
inline ElementOffsetSequence makeOffsetIterator(std::span<const int64_t> shape,
                                                std::span<const int64_t> strides,
                                                std::span<const int64_t> interleave = {}) {
  return ElementOffsetSequence(shape, strides, interleave);
}

} // namespace TarselRuntime
