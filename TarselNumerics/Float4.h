// Float4: 4-bit floating-point numbers (sign, exponent and significand in the
// low four bits of a byte) over a format description (a `Float4Spec`);
// E2M1FN has no infinity and no NaN. Operations decode to single precision,
// compute there and encode once.
#pragma once

#include "TarselNumerics/NarrowFloat.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>

namespace TarselNumerics {

/// Static parameters of a 4-bit format. `nan` is the NaN pattern, or 255 when
/// the format has none.
template <class S>
concept Float4Spec = requires {
  { S::exponentBitCount } -> std::convertible_to<int>;
  { S::significandBitCount } -> std::convertible_to<int>;
  { S::bias } -> std::convertible_to<int>;
  { S::maxPos } -> std::convertible_to<float>;
  { S::nan } -> std::convertible_to<std::uint8_t>;
};

/// s ee m, bias 1: ±{0, 0.5, 1, 1.5, 2, 3, 4, 6}; no infinity, no NaN.
struct E2M1FNSpec {
  E2M1FNSpec() = delete;
  static constexpr int exponentBitCount = 2;
  static constexpr int significandBitCount = 1;
  static constexpr int bias = 1;
  static constexpr float maxPos = 6.0f;
  static constexpr std::uint8_t nan = 255;
};

namespace detail {

template <Float4Spec S>
constexpr NarrowFormat float4Format() {
  static_assert(S::exponentBitCount >= 1 && S::significandBitCount >= 1 &&
                    S::exponentBitCount + S::significandBitCount == 3,
                "a Float4 spec holds exponent and significand in the three bits below the sign");
  constexpr bool hasNaN = S::nan <= 0xF;
  return NarrowFormat{
      .exponentBits = unsigned(S::exponentBitCount),
      .significandBits = unsigned(S::significandBitCount),
      .bias = S::bias,
      .hasSignBit = true,
      .hasInfinity = false,
      .infinityPattern = 0,
      .hasNaN = hasNaN,
      .nanPattern = hasNaN ? std::uint32_t(S::nan) & 0x7u : 0u,
      .signalingNaNPattern = hasNaN ? std::uint32_t(S::nan) & 0x7u : 0u,
      .maxPosBits = std::bit_cast<std::uint32_t>(float(S::maxPos)),
      .overflow = OverflowRule::saturateAtMax,
      .nanRule = hasNaN ? NaNRule::formatNaN : NaNRule::positiveZero,
      .exponentOnly = false,
  };
}

} // namespace detail

template <Float4Spec Spec>
class Float4 : public detail::NarrowFloatBase<Float4<Spec>, std::uint8_t, detail::float4Format<Spec>(),
                                              detail::kMiniFloatArithmetic> {
  using Base =
      detail::NarrowFloatBase<Float4<Spec>, std::uint8_t, detail::float4Format<Spec>(), detail::kMiniFloatArithmetic>;
  static constexpr detail::NarrowFormat F = detail::float4Format<Spec>();
  static_assert(detail::isSupportedFormat<F>(), "unsupported Float4 spec");

public:
  using Base::Base;

  static constexpr int exponentBias = Spec::bias;
  static constexpr float maxPositive = Spec::maxPos;
  static constexpr int mbits = 3 - Spec::exponentBitCount;

  /// Keeps only the low four bits (`setBitPattern` stores the byte unchanged).
  static constexpr Float4 fromBitPattern(std::uint8_t pattern) { return Base::raw(std::uint8_t(pattern & 0xFu)); }

  /// Builds a value from its fields: the exponent pattern capped at its
  /// all-ones value, the significand masked to its width. No exponent value is special.
  static constexpr Float4 fromBitFields(FloatingPointSign sign, std::uint32_t exponentBitPattern,
                                        std::uint32_t significandBitPattern) {
    const std::uint32_t signPart = sign == FloatingPointSign::minus ? F.signMask() : 0u;
    const std::uint32_t e = std::min(exponentBitPattern, F.exponentAllOnes());
    const std::uint32_t m = significandBitPattern & F.significandMask();
    return Base::raw(std::uint8_t((signPart | (e << F.significandBits) | m) & 0xFu));
  }
};

using Float4E2M1FN = Float4<E2M1FNSpec>;

static_assert(sizeof(Float4E2M1FN) == 1 && std::is_trivially_copyable_v<Float4E2M1FN>);

} // namespace TarselNumerics

template <TarselNumerics::Float4Spec Spec>
struct std::hash<TarselNumerics::Float4<Spec>> {
  std::size_t operator()(TarselNumerics::Float4<Spec> value) const noexcept {
    return std::hash<std::uint8_t>{}(value.bitPattern());
  }
};

template <TarselNumerics::Float4Spec Spec>
struct std::numeric_limits<TarselNumerics::Float4<Spec>>
    : TarselNumerics::detail::NarrowFloatLimits<TarselNumerics::Float4<Spec>,
                                                TarselNumerics::Float4<Spec>::format> {};
