#pragma once
// Checked copies into fixed-size destinations, the bit test of a mask of
// 32-bit words, and typed spans over raw bytes. A destination never grows: a
// source that does not fit is refused with TarselError (invalidValue). When
// the size of the source is known up front, the refusal comes before
// anything is written.

#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace TarselRuntime {

namespace SpanUtilsMessages {
inline constexpr const char *bytesDoNotFit = "destination span cannot contain every byte from source.";
inline constexpr const char *elementsDoNotFit =
    "destination span cannot contain every element from source.";
inline constexpr const char *bufferViewTooSmall =
    "destination buffer view cannot contain every element from source.";
inline constexpr const char *byteCountNotDivisible = "byteCount must be divisible by Element stride";
} // namespace SpanUtilsMessages

/// Copies every byte of `source` to the front of `destination` (a memory
/// move, so the two may overlap). Copying nothing always succeeds, even into
/// an empty span without storage.
inline void copyBytesIntoSpan(std::span<const std::byte> source, std::span<std::byte> destination) {
  if (source.size() > destination.size())
    throw TarselError::invalidValue(SpanUtilsMessages::bytesDoNotFit);
  if (!source.empty())
    std::memmove(destination.data(), source.data(), source.size());
}

namespace detail {
/// A source whose elements sit in one block of known length, of the
/// destination's element type.
template <class Source, class Element>
concept ContiguousSourceOf =
    std::ranges::contiguous_range<Source> && std::ranges::sized_range<Source> &&
    std::same_as<std::remove_cv_t<std::ranges::range_value_t<Source>>, Element>;

/// Copies a sequence into `destination`, assigning over its elements, and
/// returns the number of elements written.
template <class Sequence, class Element, std::size_t Extent>
std::size_t copySequence(Sequence &&sequence, std::span<Element, Extent> destination,
                         const char *tooSmallMessage);
} // namespace detail

/// Assigns the elements of a contiguous `source` over the first
/// `source.size()` elements of `destination`, leaving the rest unchanged, and
/// returns the number of elements copied. The size is checked before any
/// element is written. Overlapping source and destination are handled.
template <class Source, class Element, std::size_t Extent>
  requires(!std::is_const_v<Element>) && detail::ContiguousSourceOf<Source, Element>
std::size_t copyElementsIntoSpan(Source &&source, std::span<Element, Extent> destination) {
  const std::size_t count = std::ranges::size(source);
  if (count > destination.size())
    throw TarselError::invalidValue(SpanUtilsMessages::elementsDoNotFit);
  if (count == 0)
    return 0;
  const Element *from = std::ranges::data(source);
  Element *to = destination.data();
  if constexpr (std::is_trivially_copyable_v<Element>) {
    std::memmove(static_cast<void *>(to), static_cast<const void *>(from), count * sizeof(Element));
  } else {
    // Copying forward is safe unless the destination starts inside the
    // source; then copy from the back.
    if (std::less<const Element *>()(from, to) && std::less<const Element *>()(to, from + count))
      std::copy_backward(from, from + count, to + count);
    else
      std::copy(from, from + count, to);
  }
  return count;
}

/// Copies a sequence into a view of initialised elements and returns the
/// number written. Contiguous sources go through copyElementsIntoSpan; other
/// sources are copied element by element, and must have no element left once
/// the view is full.
template <std::ranges::input_range Sequence, class Element, std::size_t Extent>
  requires(!std::is_const_v<Element>) &&
          std::assignable_from<Element &, std::ranges::range_reference_t<Sequence>>
std::size_t copySequenceIntoBufferView(Sequence &&sequence, std::span<Element, Extent> view) {
  return detail::copySequence(std::forward<Sequence>(sequence), view,
                              SpanUtilsMessages::bufferViewTooSmall);
}

/// Copies a sequence over the initialised elements of `buffer`, replacing
/// them, and returns the number written: contiguous sources in one step,
/// others element by element. The sequence must not have more elements than
/// the buffer holds.
template <std::ranges::input_range Sequence, class Element, std::size_t Extent>
  requires(!std::is_const_v<Element>) &&
          std::assignable_from<Element &, std::ranges::range_reference_t<Sequence>>
std::size_t copySequenceIntoBuffer(Sequence &&sequence, std::span<Element, Extent> buffer) {
  return detail::copySequence(std::forward<Sequence>(sequence), buffer,
                              SpanUtilsMessages::bufferViewTooSmall);
}

template <class Sequence, class Element, std::size_t Extent>
std::size_t detail::copySequence(Sequence &&sequence, std::span<Element, Extent> destination,
                                 const char *tooSmallMessage) {
  if constexpr (ContiguousSourceOf<Sequence, Element>) {
    return copyElementsIntoSpan(sequence, destination);
  } else {
    if constexpr (std::ranges::sized_range<Sequence>) {
      if (std::cmp_greater(std::ranges::size(sequence), destination.size()))
        throw TarselError::invalidValue(tooSmallMessage);
    }
    auto it = std::ranges::begin(sequence);
    const auto end = std::ranges::end(sequence);
    std::size_t written = 0;
    for (; written < destination.size() && it != end; ++it, ++written)
      destination[written] = *it;
    // A sequence of unknown length is checked as its elements arrive: one
    // left over once the destination is full is refused.
    if (it != end)
      throw TarselError::invalidValue(tooSmallMessage);
    return written;
  }
}

/// Bit `index` of a mask stored as 32-bit words: bit i is bit i mod 32 (0 is
/// the least significant) of word i / 32. Bits beyond the last word are
/// clear.
inline bool maskBit(std::span<const std::uint32_t> words, std::uint64_t index) {
  const std::uint64_t word = index / 32;
  if (word >= words.size())
    return false;
  return (words[static_cast<std::size_t>(word)] >> (index % 32)) & 1u;
}

/// Element types a typed span can be made of: 2, 4, 8 or 16 bytes each.
/// One-byte elements need no conversion; loops index the raw bytes.
template <class Element>
concept TypedSpanElement = std::is_trivially_copyable_v<Element> && sizeof(Element) >= 2 &&
                           sizeof(Element) <= 16 && std::has_single_bit(sizeof(Element));

namespace detail {
/// Why `byteCount` bytes at `start` are not a run of elements of the given
/// size and alignment, or null when they are. The divisibility test comes
/// first; an absent start is never misaligned. `line` is the place the
/// caller cites ("SpanUtils, line <line>"): 34 for read-only views, 48 for
/// writable ones.
inline std::optional<std::string> typedSpanRefusal(const void *start, int64_t byteCount, std::size_t size,
                                                   std::size_t alignment, int line) {
  const auto place = [line] { return " (SpanUtils, line " + std::to_string(line) + ")"; };
  if (byteCount < 0 || static_cast<uint64_t>(byteCount) % size != 0)
    return SpanUtilsMessages::byteCountNotDivisible + place();
  if (start && reinterpret_cast<std::uintptr_t>(start) % alignment != 0)
    return "Element start must be aligned to " + std::to_string(alignment) + " bytes" + place();
  return std::nullopt;
}

/// A byte pointer, writable or read-only, and the span element it gives.
template <class Byte>
concept BytePointee = std::same_as<std::remove_const_t<Byte>, std::byte>;
template <class Element, class Byte>
using SpanElement = std::conditional_t<std::is_const_v<Byte>, const Element, Element>;

template <class Element, class Byte>
std::span<SpanElement<Element, Byte>> typedSpanOver(Byte *start, int64_t byteCount) {
  if (!start)
    return {};
  return {reinterpret_cast<SpanElement<Element, Byte> *>(start),
          static_cast<std::size_t>(byteCount) / sizeof(Element)};
}
} // namespace detail

/// The bytes [start, start + byteCount) as a span of elements (read-only
/// for a read-only start), without copying: byteCount / sizeof(Element) of
/// them from `start`. An absent start gives an empty span whatever the
/// count. Refused with TarselError (invalidValue) when the count is not a
/// whole number of elements ("byteCount must be divisible by Element stride
/// (SpanUtils, line <line>)") or the start is not aligned for Element.
template <TypedSpanElement Element, detail::BytePointee Byte>
std::span<detail::SpanElement<Element, Byte>> typedSpanFromBytes(Byte *start, int64_t byteCount, int line) {
  if (std::optional<std::string> refusal =
          detail::typedSpanRefusal(start, byteCount, sizeof(Element), alignof(Element), line))
    throw TarselError::invalidValue(std::move(*refusal));
  return detail::typedSpanOver<Element>(start, byteCount);
}

/// The same for a kernel: a refusal is a KernelError (invalidParameters)
/// naming it, with the same text.
template <TypedSpanElement Element, detail::BytePointee Byte>
std::span<detail::SpanElement<Element, Byte>> typedSpanFromBytes(std::string_view kernelName, Byte *start,
                                                                 int64_t byteCount, int line) {
  if (std::optional<std::string> refusal =
          detail::typedSpanRefusal(start, byteCount, sizeof(Element), alignof(Element), line))
    throw KernelError::invalidParameters(std::string(kernelName), std::move(*refusal));
  return detail::typedSpanOver<Element>(start, byteCount);
}

} // namespace TarselRuntime
