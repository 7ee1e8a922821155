#pragma once
// RigidArray: a fixed-capacity, move-only array with one owner. It holds
// register files, call-table entries and state pools, values that must never
// be copied or moved behind the owner's back. It never grows on its own:
// `append` into a full array is refused, and the owner changes the capacity
// explicitly (`reallocate`) to exactly the size it needs. Element addresses
// stay stable until the next `reallocate`.
//
// Every violated precondition throws TarselError (invalidValue) before any
// element or slot is touched, so no access outside the block can happen even
// when a count or index derives from program-file data.

#include "TarselRuntime/Support/TarselError.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>

namespace TarselRuntime {

namespace RigidArrayMessages {
inline constexpr const char *negativeCapacity = "Array capacity must be nonnegative";
inline constexpr const char *overflowed = "Overflowed RigidArray";
inline constexpr const char *removePastEnd = "Removing past end of array.";
inline constexpr const char *capacityOverflow = "RigidArray capacity overflow";
inline constexpr const char *indexOutOfRange = "RigidArray index out of range";
} // namespace RigidArrayMessages

template <class Element> class RigidArray {
  static_assert(!std::is_reference_v<Element> && !std::is_const_v<Element>,
                "RigidArray holds mutable objects");

public:
  using value_type = Element;
  using iterator = Element *;
  using const_iterator = const Element *;

  /// An empty array without storage (capacity 0).
  RigidArray() noexcept = default;

  /// An empty array with a block of exactly `capacity` slots. Capacity 0
  /// allocates nothing.
  explicit RigidArray(std::int64_t capacity) {
    if (capacity < 0)
      throw TarselError::invalidValue(RigidArrayMessages::negativeCapacity);
    pointer_ = allocate(capacity);
    capacity_ = capacity;
  }

  /// `count` copies of `value`; the capacity is exactly `count`.
  static RigidArray repeating(const Element &value, std::int64_t count) {
    RigidArray array(count);
    for (std::int64_t i = 0; i < count; ++i) {
      std::construct_at(array.pointer_ + i, value);
      ++array.count_;
    }
    return array;
  }

  RigidArray(const RigidArray &) = delete;
  RigidArray &operator=(const RigidArray &) = delete;

  RigidArray(RigidArray &&other) noexcept
      : pointer_(std::exchange(other.pointer_, nullptr)),
        count_(std::exchange(other.count_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}

  RigidArray &operator=(RigidArray &&other) noexcept {
    if (this != &other) {
      release();
      pointer_ = std::exchange(other.pointer_, nullptr);
      count_ = std::exchange(other.count_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }

  /// Destroys the elements in index order and frees the block.
  ~RigidArray() { release(); }

  std::int64_t count() const noexcept { return count_; }
  std::int64_t capacity() const noexcept { return capacity_; }
  bool isEmpty() const noexcept { return count_ == 0; }

  Element &operator[](std::int64_t index) {
    checkIndex(index);
    return pointer_[index];
  }
  const Element &operator[](std::int64_t index) const {
    checkIndex(index);
    return pointer_[index];
  }

  /// Stores a copy of `value` at index `count`. A full array refuses it.
  void append(const Element &value) {
    checkRoom(1);
    std::construct_at(pointer_ + count_, value);
    ++count_;
  }
  /// Moves `value` into index `count`. A full array refuses it.
  void append(Element &&value) {
    checkRoom(1);
    std::construct_at(pointer_ + count_, std::move(value));
    ++count_;
  }

  /// Appends every element of `elements`. When the size of the sequence is
  /// known, the room for all of them is checked before any is stored;
  /// otherwise the check is made as elements arrive. Either way a refused or
  /// failed append leaves the array as it was before the call.
  template <std::ranges::input_range Range>
    requires std::constructible_from<Element, std::ranges::range_reference_t<Range>>
  void appendContentsOf(Range &&elements) {
    if constexpr (std::ranges::sized_range<Range>) {
      if (std::cmp_greater(std::ranges::size(elements), capacity_ - count_))
        throw TarselError::invalidValue(RigidArrayMessages::overflowed);
    }
    const std::int64_t originalCount = count_;
    try {
      if constexpr (std::ranges::contiguous_range<Range> &&
                    std::ranges::sized_range<Range> &&
                    std::is_same_v<std::ranges::range_value_t<Range>, Element> &&
                    std::is_trivially_copyable_v<Element>) {
        // One block copy; the room was checked above.
        std::uninitialized_copy_n(std::ranges::data(elements),
                                  static_cast<std::ptrdiff_t>(std::ranges::size(elements)),
                                  pointer_ + count_);
        count_ += static_cast<std::int64_t>(std::ranges::size(elements));
      } else {
        for (auto &&element : elements) {
          checkRoom(1);
          std::construct_at(pointer_ + count_,
                            std::forward<decltype(element)>(element));
          ++count_;
        }
      }
    } catch (...) {
      std::destroy(pointer_ + originalCount, pointer_ + count_);
      count_ = originalCount;
      throw;
    }
  }

  /// Removes element `index` and returns it; the elements after it move down
  /// by one slot, in order.
  Element remove(std::int64_t index) {
    if (index >= count_)
      throw TarselError::invalidValue(RigidArrayMessages::removePastEnd);
    if (index < 0)
      throw TarselError::invalidValue(RigidArrayMessages::indexOutOfRange);
    Element removed = std::move(pointer_[index]);
    std::move(pointer_ + index + 1, pointer_ + count_, pointer_ + index);
    std::destroy_at(pointer_ + count_ - 1);
    --count_;
    return removed;
  }

  /// Changes the capacity to exactly `capacity`, which must not be below
  /// `count`. The same capacity keeps the block; any other moves the elements
  /// into a new block of exactly that many slots and frees the old one.
  void reallocate(std::int64_t capacity) {
    if (capacity < count_)
      throw TarselError::invalidValue(RigidArrayMessages::capacityOverflow);
    if (capacity == capacity_)
      return;
    if (capacity == 0) { // and so count is 0
      deallocate(pointer_, capacity_);
      pointer_ = nullptr;
      capacity_ = 0;
      return;
    }
    Element *block = allocate(capacity);
    if (count_ > 0) {
      try {
        std::uninitialized_move(pointer_, pointer_ + count_, block);
      } catch (...) {
        deallocate(block, capacity);
        throw;
      }
      std::destroy(pointer_, pointer_ + count_);
    }
    deallocate(pointer_, capacity_);
    pointer_ = block;
    capacity_ = capacity;
  }
  /// Same as `reallocate`.
  void setCapacity(std::int64_t capacity) { reallocate(capacity); }

  /// A view of the initialised elements.
  std::span<const Element> span() const noexcept { return {pointer_, size()}; }
  std::span<Element> mutableSpan() noexcept { return {pointer_, size()}; }

  Element *data() noexcept { return pointer_; }
  const Element *data() const noexcept { return pointer_; }
  iterator begin() noexcept { return pointer_; }
  iterator end() noexcept { return pointer_ + count_; }
  const_iterator begin() const noexcept { return pointer_; }
  const_iterator end() const noexcept { return pointer_ + count_; }

private:
  std::size_t size() const noexcept { return static_cast<std::size_t>(count_); }

  void checkIndex(std::int64_t index) const {
    if (index < 0 || index >= count_)
      throw TarselError::invalidValue(RigidArrayMessages::indexOutOfRange);
  }

  void checkRoom(std::int64_t needed) const {
    if (needed > capacity_ - count_)
      throw TarselError::invalidValue(RigidArrayMessages::overflowed);
  }

  /// A block of `capacity` uninitialised slots, or null for 0. The byte size
  /// must fit in a signed 64-bit integer.
  static Element *allocate(std::int64_t capacity) {
    if (capacity == 0)
      return nullptr;
    std::int64_t bytes;
    if (__builtin_mul_overflow(capacity, static_cast<std::int64_t>(sizeof(Element)), &bytes))
      throw TarselError::invalidValue(RigidArrayMessages::capacityOverflow);
    return std::allocator<Element>().allocate(static_cast<std::size_t>(capacity));
  }

  static void deallocate(Element *block, std::int64_t capacity) noexcept {
    if (block)
      std::allocator<Element>().deallocate(block, static_cast<std::size_t>(capacity));
  }

  void release() noexcept {
    std::destroy(pointer_, pointer_ + count_);
    deallocate(pointer_, capacity_);
    pointer_ = nullptr;
    count_ = 0;
    capacity_ = 0;
  }

  Element *pointer_ = nullptr;
  std::int64_t count_ = 0;
  std::int64_t capacity_ = 0;
};

} // namespace TarselRuntime
