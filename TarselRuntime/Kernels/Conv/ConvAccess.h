#pragma once
// Byte-addressed element access for the convolution loops: an operand may
// start at any byte, so elements are moved with memcpy (plain loads and
// stores on the processors this runs on), and a view's strides are turned
// into byte steps once per call.

#include "TarselRuntime/Arrays/NDArrayRawView.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace TarselRuntime::Conv {

template <class E> inline E loadElement(const std::byte *at) {
  E value;
  std::memcpy(&value, at, sizeof(E));
  return value;
}

template <class E> inline void storeElement(std::byte *at, E value) { std::memcpy(at, &value, sizeof(E)); }

/// The first element's address and the byte step of each of the first
/// `Rank` dimensions of a view holding elements of E.
template <class E, std::size_t Rank> struct ByteLayout {
  const std::byte *start;
  std::array<int64_t, Rank> step;

  explicit ByteLayout(const detail::NDArrayViewBase &view) : start(view._view().startAddress()) {
    const std::span<const int64_t> strides = view.strides();
    for (std::size_t d = 0; d < Rank; ++d)
      step[d] = strides[d] * int64_t(sizeof(E));
  }
  std::byte *mutableStart() const { return const_cast<std::byte *>(start); }
};

} // namespace TarselRuntime::Conv
