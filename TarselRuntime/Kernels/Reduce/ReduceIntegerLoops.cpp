// Integer reductions (and any/all on bytes): one walk over the input, each
// element combined into the output element it reduces to.

#include "TarselRuntime/Kernels/Reduce/ReduceLoops.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace TarselRuntime::Reduce {

namespace {

template <class T> T identityOf(ReductionKind kind) {
  switch (kind) {
  case ReductionKind::product:
  case ReductionKind::all: return T(1);
  case ReductionKind::max: return std::numeric_limits<T>::min();
  case ReductionKind::min: return std::numeric_limits<T>::max();
  default: return T(0);
  }
}

/// Sums and products wrap modulo 2^bits: they are computed on the unsigned
/// type of the same width (widened to 64 bits for products, so that no
/// promotion to int can overflow).
template <class T> T combine(ReductionKind kind, T a, T x) {
  using U = std::make_unsigned_t<T>;
  switch (kind) {
  case ReductionKind::sum: return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(x)));
  case ReductionKind::product:
    return static_cast<T>(static_cast<U>(static_cast<uint64_t>(static_cast<U>(a)) * static_cast<U>(x)));
  case ReductionKind::max: return x > a ? x : a;
  case ReductionKind::min: return x < a ? x : a;
  case ReductionKind::any: return T(a != 0 || x != 0);
  case ReductionKind::all: return T(a != 0 && x != 0);
  default: return a;
  }
}

template <class T>
void reduceWith(ReductionKind kind, const NDArrayUnownedView &input, std::span<const int64_t> axes, std::byte *output) {
  const std::byte *in = input.startAddress();
  const std::vector<int64_t> outputStrides = reducedOutputStrides(input.shape(), axes);
  const int64_t outputCount = reducedElementCount(input.shape(), axes);
  std::vector<T> acc(std::size_t(outputCount), identityOf<T>(kind));
  forEachPositionPair(input.shape(), input.strides(), outputStrides, [&](int64_t a, int64_t c) {
    T x;
    std::memcpy(&x, in + a * int64_t(sizeof(T)), sizeof(T));
    acc[std::size_t(c)] = combine(kind, acc[std::size_t(c)], x);
  });
  if (outputCount > 0)
    std::memcpy(output, acc.data(), acc.size() * sizeof(T));
}

} // namespace

void reduceIntegers(ReductionKind kind, const NDArrayUnownedView &input, std::span<const int64_t> axes,
                    std::byte *output) {
  switch (input.scalarType()) {
  case ScalarType::int8: return reduceWith<int8_t>(kind, input, axes, output);
  case ScalarType::int16: return reduceWith<int16_t>(kind, input, axes, output);
  case ScalarType::int32: return reduceWith<int32_t>(kind, input, axes, output);
  case ScalarType::int64: return reduceWith<int64_t>(kind, input, axes, output);
  case ScalarType::bool_:
  case ScalarType::uint8: return reduceWith<uint8_t>(kind, input, axes, output);
  case ScalarType::uint16: return reduceWith<uint16_t>(kind, input, axes, output);
  case ScalarType::uint32: return reduceWith<uint32_t>(kind, input, axes, output);
  case ScalarType::uint64: return reduceWith<uint64_t>(kind, input, axes, output);
  default: return;
  }
}

} // namespace TarselRuntime::Reduce
