#pragma once
// Element-by-index access to typed views, and filling a mutable view in
// row-major order from a sequence or a collection.
//
// The element at index i lives at the view's start + Σ i[d] × strides[d]
// elements; interleave factors play no part (typed views have none).
// Elements are read and written by byte copy, so any alignment works.
// Elements of packed sub-byte types (a uint8 view over uint4 storage, an
// int8 view over int4, a float4 view) are read and written through the
// bit-packing accessors: element e occupies bits e × w … e × w + w − 1, and
// signed integer types are sign-extended to the byte.
//
// Every access checks its index: the count must equal the rank ("Index of
// rank 1 is not equal to tensor rank 2"), every entry must lie inside its
// dimension ("Index 3 is out of bounds for dimension 1 with size 3") and the
// offset must not overflow. Violations throw TarselError (invalidValue) and
// read or write nothing. A successful access allocates nothing.

#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Arrays/LayoutIndexing.h"
#include "TarselRuntime/Arrays/NDArrayTypedView.h"
#include "TarselRuntime/Arrays/NDArrayUnownedView.h"
#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace TarselRuntime {

namespace detail {

[[noreturn]] void throwIndexRankMismatch(std::size_t indexCount, std::size_t rank);
[[noreturn]] void throwIndexOutOfBounds(int64_t value, std::size_t dimension, int64_t extent);
[[noreturn]] void throwSequenceTooLong();
[[noreturn]] void throwCollectionTooLong();

/// The element offset of `index` in a view of (shape, strides), after the
/// rank, bounds and overflow checks.
inline int64_t checkedElementOffset(std::span<const int64_t> index,
                                    std::span<const int64_t> shape,
                                    std::span<const int64_t> strides) {
  if (index.size() != shape.size())
    throwIndexRankMismatch(index.size(), shape.size());
  int64_t offset = 0;
  for (std::size_t d = 0; d < index.size(); ++d) {
    const int64_t i = index[d];
    if (i < 0 || i >= shape[d])
      throwIndexOutOfBounds(i, d, shape[d]);
    int64_t term;
    if (__builtin_mul_overflow(i, strides[d], &term) ||
        __builtin_add_overflow(offset, term, &offset))
      throwSizeOverflow();
  }
  return offset;
}

/// Bits per packed element of the view's scalar type, or 0 when elements
/// take whole bytes.
inline int packedBitWidth(ScalarType scalarType) {
  return TarselNumerics::isSubByte(scalarType) ? TarselNumerics::bitCount(scalarType) : 0;
}

/// The element at `offset` elements from the view's start.
template <class T> T readElement(const NDArrayUnownedView &view, int64_t offset) {
  const std::byte *start = view.startAddress();
  if constexpr (sizeof(T) == 1) {
    if (const int bits = packedBitWidth(view.scalarType())) {
      const uint8_t value = loadPackedElementUnchecked(
          start, offset, bits, TarselNumerics::isSignedInteger(view.scalarType()));
      if constexpr (std::is_same_v<T, bool>)
        return value != 0;
      else
        return std::bit_cast<T>(value);
    }
  }
  if constexpr (std::is_same_v<T, bool>) {
    // A stored byte other than 0 reads as true rather than as an invalid bool.
    unsigned char byte;
    std::memcpy(&byte, start + offset, 1);
    return byte != 0;
  } else {
    T value;
    std::memcpy(&value, start + offset * static_cast<int64_t>(sizeof(T)), sizeof(T));
    return value;
  }
}

/// Writes the element at `offset` elements from the view's start; packed
/// neighbours keep their bits.
template <class T> void writeElement(const NDArrayUnownedView &view, int64_t offset, T value) {
  std::byte *start = view.startAddress();
  if constexpr (sizeof(T) == 1) {
    if (const int bits = packedBitWidth(view.scalarType())) {
      storePackedElementUnchecked(start, offset, bits, std::bit_cast<uint8_t>(value));
      return;
    }
  }
  std::memcpy(start + offset * static_cast<int64_t>(sizeof(T)), &value, sizeof(T));
}

/// Calls `step(offset, count)` for each run of elements that follow each
/// other in memory (consecutive element offsets), in row-major index order;
/// stops early when `step` returns false. A rank-0 view is one run of one
/// element; a view without elements has no runs.
template <class Step>
void forEachContiguousRun(std::span<const int64_t> shape, std::span<const int64_t> strides,
                          Step &&step) {
  const std::size_t rank = shape.size();
  if (rank == 0) {
    step(int64_t{0}, int64_t{1});
    return;
  }
  for (int64_t extent : shape)
    if (extent == 0)
      return;
  // Dimensions from `inner` outward that continue the innermost one form a
  // single run; the dimensions outside it are walked with counters.
  std::size_t inner = rank;
  int64_t runLength = 1;
  while (inner > 0) {
    const std::size_t d = inner - 1;
    if (shape[d] != 1 && strides[d] != runLength)
      break;
    runLength = checkedMul(runLength, shape[d]);
    inner = d;
  }
  if (inner == 0) {
    step(int64_t{0}, runLength);
    return;
  }
  // The dimension just inside the counters is stepped one element at a time
  // when it breaks the run.
  const std::size_t stepped = inner - 1;
  int64_t counterStorage[16];
  std::unique_ptr<int64_t[]> heapCounters;
  int64_t *counters = counterStorage;
  if (stepped > 16) {
    heapCounters = std::make_unique<int64_t[]>(stepped);
    counters = heapCounters.get();
  }
  std::fill_n(counters, stepped, 0);
  int64_t base = 0;
  for (;;) {
    int64_t offset = base;
    for (int64_t k = 0; k < shape[stepped]; ++k, offset += strides[stepped])
      if (!step(offset, runLength))
        return;
    std::size_t d = stepped;
    for (;;) {
      if (d == 0)
        return;
      --d;
      if (++counters[d] < shape[d]) {
        base += strides[d];
        break;
      }
      counters[d] = 0;
      base -= strides[d] * (shape[d] - 1);
    }
  }
}

} // namespace detail

/// The element at `index` of a read-only typed view.
template <class T> T scalarAt(const NDArrayView<T> &view, std::span<const int64_t> index) {
  const NDArrayUnownedView &v = view._view();
  return detail::readElement<T>(v, detail::checkedElementOffset(index, v.shape(), v.strides()));
}
template <class T> T scalarAt(const NDArrayView<T> &view, std::initializer_list<int64_t> index) {
  return scalarAt(view, std::span<const int64_t>(index.begin(), index.size()));
}

/// The element at `index` of a mutable typed view.
template <class T> T scalarAt(const NDArrayMutableView<T> &view, std::span<const int64_t> index) {
  const NDArrayUnownedView &v = view._view();
  return detail::readElement<T>(v, detail::checkedElementOffset(index, v.shape(), v.strides()));
}
template <class T>
T scalarAt(const NDArrayMutableView<T> &view, std::initializer_list<int64_t> index) {
  return scalarAt(view, std::span<const int64_t>(index.begin(), index.size()));
}

/// Stores `value` as the element at `index`.
template <class T>
void setScalarAt(const NDArrayMutableView<T> &view, std::span<const int64_t> index,
                 std::type_identity_t<T> value) {
  const NDArrayUnownedView &v = view._view();
  detail::writeElement<T>(v, detail::checkedElementOffset(index, v.shape(), v.strides()), value);
}
template <class T>
void setScalarAt(const NDArrayMutableView<T> &view, std::initializer_list<int64_t> index,
                 std::type_identity_t<T> value) {
  setScalarAt(view, std::span<const int64_t>(index.begin(), index.size()), value);
}

/// Reads the element at `index` into a temporary, calls `modify(temporary)`
/// and writes the temporary back, also when `modify` throws. Returns what
/// `modify` returns.
template <class T, class Modify>
decltype(auto) modifyScalarAt(const NDArrayMutableView<T> &view, std::span<const int64_t> index,
                              Modify &&modify) {
  const NDArrayUnownedView &v = view._view();
  const int64_t offset = detail::checkedElementOffset(index, v.shape(), v.strides());
  struct WriteBack {
    const NDArrayUnownedView &view;
    int64_t offset;
    T value;
    ~WriteBack() { detail::writeElement<T>(view, offset, value); }
  } element{v, offset, detail::readElement<T>(v, offset)};
  return std::forward<Modify>(modify)(element.value);
}

/// Fills the view in row-major index order from `sequence`, one element per
/// slot. When the sequence ends first, the remaining elements keep their
/// contents. When it still has an element after every slot was written, the
/// call is refused ("copyElements was called with a sequence larger than
/// number of elements in the view.") with the view's elements written.
template <class T, std::ranges::input_range Sequence>
void copyElementsFromSequence(const NDArrayMutableView<T> &view, Sequence &&sequence) {
  const NDArrayUnownedView &v = view._view();
  auto it = std::ranges::begin(sequence);
  const auto end = std::ranges::end(sequence);
  detail::forEachContiguousRun(v.shape(), v.strides(), [&](int64_t offset, int64_t count) {
    for (int64_t k = 0; k < count; ++k, ++it) {
      if (it == end)
        return false;
      detail::writeElement<T>(v, offset + k, static_cast<T>(*it));
    }
    return true;
  });
  if (it != end)
    detail::throwSequenceTooLong();
}

/// Fills the view in row-major index order from the start of `collection`.
/// A collection with more elements than the view is refused before anything
/// is written ("copyElements was called with a collection that had more
/// elements"); a shorter one leaves the remaining elements as they were.
template <class T, std::ranges::sized_range Collection>
  requires std::ranges::forward_range<Collection>
void copyElementsFromCollection(const NDArrayMutableView<T> &view, Collection &&collection) {
  const NDArrayUnownedView &v = view._view();
  const auto available = static_cast<uint64_t>(std::ranges::size(collection));
  if (available > static_cast<uint64_t>(v.scalarCount()))
    detail::throwCollectionTooLong();
  if (available == 0)
    return;
  auto it = std::ranges::begin(collection);
  uint64_t left = available;
  const bool packed = detail::packedBitWidth(v.scalarType()) != 0;
  detail::forEachContiguousRun(v.shape(), v.strides(), [&](int64_t offset, int64_t count) {
    const auto n = static_cast<int64_t>(std::min<uint64_t>(left, static_cast<uint64_t>(count)));
    if constexpr (std::ranges::contiguous_range<Collection> &&
                  std::is_same_v<std::ranges::range_value_t<Collection>, T> &&
                  !std::is_same_v<T, bool>) {
      if (!packed) {
        std::memcpy(v.startAddress() + offset * static_cast<int64_t>(sizeof(T)),
                    std::to_address(it), static_cast<std::size_t>(n) * sizeof(T));
        it += n;
        left -= static_cast<uint64_t>(n);
        return left > 0;
      }
    }
    for (int64_t k = 0; k < n; ++k, ++it)
      detail::writeElement<T>(v, offset + k, static_cast<T>(*it));
    left -= static_cast<uint64_t>(n);
    return left > 0;
  });
}

/// The elements from `index` to the end of the run of elements that follow
/// it consecutively in memory, as a read-only span; `index` moves past them
/// (row-major, carrying outward). Once the walk is past the last element the
/// span is empty. Refused for packed sub-byte views, whose elements are not
/// addressable one by one, and for rank 0, which has no position to move.
template <class T>
std::span<const T> contiguousElementsStartingAt(const NDArrayView<T> &view,
                                                std::span<int64_t> index) {
  const NDArrayUnownedView &v = view._view();
  if (detail::packedBitWidth(v.scalarType()) != 0)
    throw TarselError::invalidValue("Packed elements of " +
                                    std::string(TarselNumerics::name(v.scalarType())) +
                                    " cannot be viewed as a span");
  const OffsetRange run = contiguousRun(index, v.shape(), v.strides());
  return {view._start() + run.start, static_cast<std::size_t>(run.end - run.start)};
}

/// The number of element slots from a view's first element to its last: 1
/// for rank 0, 0 when an extent is 0, otherwise
/// 1 + Σ (shape[d] / interleave[d] − 1) × strides[d]. An empty interleave
/// means all 1. Lists shorter than the rank, a factor below 1 and overflow are
/// refused.
int64_t spannedElementCount(std::span<const int64_t> shape, std::span<const int64_t> strides,
                            std::span<const int64_t> interleave = {});

namespace detail {
/// The 128-bit integers are the element types of int128 and uint128, although
/// typed views are not made of them: element loops reach such elements as
/// raw bytes.
template <class T> constexpr bool isWideIntegerElementOf(ScalarType scalarType) {
  if constexpr (std::is_same_v<T, __int128>)
    return scalarType == ScalarType::int128;
  else if constexpr (std::is_same_v<T, unsigned __int128>)
    return scalarType == ScalarType::uint128;
  else
    return false;
}
} // namespace detail

/// Refuses reading elements of `scalarType` as T: "Type <T> does not match
/// scalar type <element type>" (TarselError). Every element type of typed
/// views passes for its scalar types, and __int128 and unsigned __int128 pass
/// for int128 and uint128.
template <class T> void checkElementTypeMatchesScalarType(ScalarType scalarType) {
  if (!detail::isWideIntegerElementOf<T>(scalarType))
    checkElementTypeMatches(scalarType, ScalarElementType<T>::id, sizeof(T));
}
/// The same check for a kernel: KernelError(kernelName, invalidParameters).
template <class T> void checkElementTypeMatchesScalarType(std::string_view kernelName, ScalarType scalarType) {
  if (!detail::isWideIntegerElementOf<T>(scalarType))
    checkElementTypeMatches(kernelName, scalarType, ScalarElementType<T>::id, sizeof(T));
}

} // namespace TarselRuntime
