#pragma once
// The small list of signed 64-bit integers that holds the shape, strides,
// interleave factors and ordering of every layout and view. Up to five
// entries live inside the value; longer lists live in a shared heap array
// that is copied on write.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace TarselRuntime {

class DimensionArray {
public:
  static constexpr std::size_t inlineCapacity = 5;

  DimensionArray() = default;
  DimensionArray(std::span<const int64_t> entries) { assign(entries); }
  DimensionArray(std::initializer_list<int64_t> entries)
      : DimensionArray(std::span<const int64_t>(entries.begin(), entries.size())) {}
  DimensionArray(const std::vector<int64_t> &entries)
      : DimensionArray(std::span<const int64_t>(entries)) {}

  /// `count` copies of `value`.
  static DimensionArray repeating(int64_t value, std::size_t count);

  bool isInline() const { return !spilled_; }
  std::size_t size() const { return spilled_ ? spilled_->size() : count_; }
  bool empty() const { return size() == 0; }

  const int64_t *data() const { return spilled_ ? spilled_->data() : inline_.data(); }
  std::span<const int64_t> span() const { return {data(), size()}; }
  operator std::span<const int64_t>() const { return span(); }
  const int64_t *begin() const { return data(); }
  const int64_t *end() const { return data() + size(); }
  int64_t operator[](std::size_t i) const { return data()[i]; }

  /// Writable access to the entries; a heap array shared with another value
  /// is copied first.
  std::span<int64_t> makeMutableStorage();

  /// The entries as a plain list.
  std::vector<int64_t> toVector() const { return {begin(), end()}; }

  /// "Inline, [2, 3]" or "Spilled, [1, 1, 1, 1, 1, 1]".
  std::string description() const;

  friend bool operator==(const DimensionArray &a, const DimensionArray &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

private:
  void assign(std::span<const int64_t> entries);

  std::array<int64_t, inlineCapacity> inline_{};
  uint8_t count_ = 0;
  std::shared_ptr<std::vector<int64_t>> spilled_;
};

/// "[a, b, c]": the text form of integer lists in messages.
std::string formatIntList(std::span<const int64_t> values);

/// Element-wise equality; false when the counts differ.
inline bool intSpansEqual(std::span<const int64_t> a, std::span<const int64_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace TarselRuntime
