#include "TarselRuntime/Kernels/Cast/CastLoops.h"

#include "TarselNumerics/CastRules.h"
#include "TarselNumerics/HalfConversion.h"
#include "TarselRuntime/Arrays/BitPacking.h"

#include <array>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace TarselRuntime::Cast {

namespace {

using TarselNumerics::ScalarStorageType;
using TarselNumerics::Cast::castElement;

constexpr std::size_t typeCount = TarselNumerics::scalarTypeCount;

/// Bytes that `count` elements of `t` occupy, packed types rounded up.
constexpr uint64_t storageBytes(ScalarType t, int64_t count) {
  return (uint64_t(count) * uint64_t(TarselNumerics::bitCount(t)) + 7) / 8;
}

/// Element i of a dense run, as the rule takes it: packed integers as their
/// extended value, float4e2m1fn as its code.
template <ScalarType S> inline ScalarStorageType<S> readElement(const std::byte *data, int64_t i) {
  using T = ScalarStorageType<S>;
  if constexpr (TarselNumerics::isSubByte(S)) {
    const uint8_t bits = detail::loadPackedElementUnchecked(data, i, TarselNumerics::bitCount(S),
                                                            TarselNumerics::isSignedInteger(S));
    if constexpr (S == ScalarType::float4e2m1fn)
      return T::fromBitPattern(bits);
    else
      return static_cast<T>(bits);
  } else {
    return reinterpret_cast<const T *>(data)[i];
  }
}

template <ScalarType D> inline void writeElement(std::byte *data, int64_t i, ScalarStorageType<D> value) {
  if constexpr (TarselNumerics::isSubByte(D)) {
    uint8_t bits;
    if constexpr (D == ScalarType::float4e2m1fn)
      bits = value.bitPattern();
    else
      bits = static_cast<uint8_t>(value);
    detail::storePackedElementUnchecked(data, i, TarselNumerics::bitCount(D), bits);
  } else {
    reinterpret_cast<ScalarStorageType<D> *>(data)[i] = value;
  }
}

/// Elements per block of the vectorisable loop: a 16-byte vector of the
/// narrower side, and at least 8.
template <class In, class Out> constexpr int64_t blockLength() {
  constexpr std::size_t narrowest = sizeof(In) < sizeof(Out) ? sizeof(In) : sizeof(Out);
  return 16 / narrowest < 8 ? 8 : int64_t(16 / narrowest);
}

template <ScalarType S, ScalarType D>
void castRun(const std::byte *source, std::byte *destination, int64_t count) {
  using In = ScalarStorageType<S>;
  using Out = ScalarStorageType<D>;
  if constexpr (TarselNumerics::isSubByte(S) || TarselNumerics::isSubByte(D)) {
    for (int64_t i = 0; i < count; ++i)
      writeElement<D>(destination, i, castElement<S, D>(readElement<S>(source, i)));
  } else {
    const In *in = reinterpret_cast<const In *>(source);
    Out *out = reinterpret_cast<Out *>(destination);
    const std::less<const void *> before;
    const bool disjoint = !before(source, destination + storageBytes(D, count)) ||
                          !before(destination, source + storageBytes(S, count));
    int64_t i = 0;
    if constexpr (S == ScalarType::float32 && D == ScalarType::float16) {
      if (disjoint) {
        // The shared fast conversion (the processor's where it has one).
        TarselNumerics::convertFloatsToHalves(in, out, static_cast<std::size_t>(count));
        return;
      }
    }
    if (disjoint) {
      // Separate storage: fixed-size blocks whose elements are independent,
      // so the compiler runs each block as vector operations.
      constexpr int64_t B = blockLength<In, Out>();
      for (; i + B <= count; i += B) {
#pragma GCC ivdep
        for (int64_t j = 0; j < B; ++j)
          out[i + j] = castElement<S, D>(in[i + j]);
      }
    }
    for (; i < count; ++i)
      out[i] = castElement<S, D>(in[i]);
  }
}

template <std::size_t I> constexpr CastLoop entry() {
  constexpr auto s = static_cast<ScalarType>(I / typeCount);
  constexpr auto d = static_cast<ScalarType>(I % typeCount);
  if constexpr (TarselNumerics::Cast::isSupported(s, d))
    return &castRun<s, d>;
  else
    return nullptr;
}

template <std::size_t... I> constexpr std::array<CastLoop, sizeof...(I)> makeTable(std::index_sequence<I...>) {
  return {entry<I>()...};
}

// Row s, column d: the loop from scalar type s to scalar type d.
constexpr std::array<CastLoop, typeCount * typeCount> loops =
    makeTable(std::make_index_sequence<typeCount * typeCount>());

} // namespace

CastLoop castLoop(ScalarType source, ScalarType destination) noexcept {
  const auto s = static_cast<std::size_t>(source);
  const auto d = static_cast<std::size_t>(destination);
  if (s >= typeCount || d >= typeCount)
    return nullptr;
  return loops[s * typeCount + d];
}

} // namespace TarselRuntime::Cast
