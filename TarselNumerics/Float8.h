// Float8: 8-bit floating-point numbers over a format description (a
// `Float8Spec`: E4M3FN, E5M2 or E8M0FN). Operations decode to single
// precision, compute there and encode once.
#pragma once

#include "TarselNumerics/NarrowFloat.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace TarselNumerics {

/// Static parameters of an 8-bit format. `hasSignBit` defaults to true,
/// `infBitPattern` to absent and `hasInf` to whether `infBitPattern` is present.
template <class S>
concept Float8Spec = requires {
  { S::exponentBitCount } -> std::convertible_to<int>;
  { S::significandBitCount } -> std::convertible_to<int>;
  { S::bias } -> std::convertible_to<int>;
  { S::maxPos } -> std::convertible_to<float>;
  { S::nan } -> std::convertible_to<std::uint8_t>;
};

/// s eeee mmm, bias 7, no infinities; only s 1111 111 is NaN.
struct E4M3FNSpec {
  E4M3FNSpec() = delete;
  static constexpr int exponentBitCount = 4;
  static constexpr int significandBitCount = 3;
  static constexpr int bias = 7;
  static constexpr float maxPos = 448.0f;
  static constexpr std::uint8_t nan = 0x7F;
};

/// s eeeee mm, bias 15, IEEE-style infinities and NaNs.
struct E5M2Spec {
  E5M2Spec() = delete;
  static constexpr int exponentBitCount = 5;
  static constexpr int significandBitCount = 2;
  static constexpr int bias = 15;
  static constexpr float maxPos = 57344.0f;
  static constexpr std::uint8_t nan = 0x7D;
  static constexpr bool hasSignBit = true;
  static constexpr bool hasInf = true;
  static constexpr std::optional<std::uint8_t> infBitPattern = 0x7C;
};

/// eeeeeeee, bias 127: unsigned powers of two 2^-127 … 2^127, 0xFF is NaN.
struct E8M0FNSpec {
  E8M0FNSpec() = delete;
  static constexpr int exponentBitCount = 8;
  static constexpr int significandBitCount = 0;
  static constexpr int bias = 127;
  static constexpr float maxPos = 0x1p127f;
  static constexpr std::uint8_t nan = 0xFF;
  static constexpr bool hasSignBit = false;
  static constexpr bool hasInf = false;
  static constexpr std::optional<std::uint8_t> infBitPattern = std::nullopt;
};

namespace detail {

template <Float8Spec S>
constexpr bool float8HasSignBit() {
  if constexpr (requires { S::hasSignBit; }) return S::hasSignBit;
  else return true;
}

template <Float8Spec S>
constexpr std::optional<std::uint8_t> float8InfBitPattern() {
  if constexpr (requires { S::infBitPattern; }) return std::optional<std::uint8_t>(S::infBitPattern);
  else return std::nullopt;
}

template <Float8Spec S>
constexpr bool float8HasInf() {
  if constexpr (requires { S::hasInf; }) return S::hasInf;
  else return float8InfBitPattern<S>().has_value();
}

template <Float8Spec S>
constexpr NarrowFormat float8Format() {
  constexpr bool hasSign = float8HasSignBit<S>();
  constexpr bool hasInf = float8HasInf<S>();
  constexpr int signBits = hasSign ? 1 : 0;
  static_assert(S::exponentBitCount >= 1 && S::exponentBitCount <= 8 && S::significandBitCount >= 0 &&
                    S::significandBitCount <= 8 && signBits + S::exponentBitCount + S::significandBitCount <= 8,
                "a Float8 spec must describe an 8-bit format");
  static_assert(!hasInf || float8InfBitPattern<S>().has_value(), "a Float8 spec with infinities needs infBitPattern");
  constexpr std::uint32_t magnitudeMask = (1u << (S::exponentBitCount + S::significandBitCount)) - 1u;
  return NarrowFormat{
      .exponentBits = unsigned(S::exponentBitCount),
      .significandBits = unsigned(S::significandBitCount),
      .bias = S::bias,
      .hasSignBit = hasSign,
      .hasInfinity = hasInf,
      .infinityPattern = hasInf ? (*float8InfBitPattern<S>() & magnitudeMask) : 0u,
      .hasNaN = true,
      .nanPattern = std::uint32_t(S::nan) & magnitudeMask,
      .signalingNaNPattern = std::uint32_t(S::nan) & magnitudeMask,
      .maxPosBits = std::bit_cast<std::uint32_t>(float(S::maxPos)),
      .overflow = hasInf ? OverflowRule::infinityAboveMax : OverflowRule::nanAboveMax,
      .nanRule = NaNRule::formatNaN,
      .exponentOnly = !hasSign && S::significandBitCount == 0,
  };
}

} // namespace detail

template <Float8Spec Spec>
class Float8 : public detail::NarrowFloatBase<Float8<Spec>, std::uint8_t, detail::float8Format<Spec>(),
                                              detail::kMiniFloatArithmetic> {
  using Base =
      detail::NarrowFloatBase<Float8<Spec>, std::uint8_t, detail::float8Format<Spec>(), detail::kMiniFloatArithmetic>;
  static constexpr detail::NarrowFormat F = detail::float8Format<Spec>();
  static_assert(detail::isSupportedFormat<F>(), "unsupported Float8 spec");

public:
  using Base::Base;

  static constexpr int exponentBias = Spec::bias;
  static constexpr float maxPositive = Spec::maxPos;
  static constexpr int mbits = F.hasSignBit ? 7 - Spec::exponentBitCount : 8 - Spec::exponentBitCount;

  /// Builds a value from its fields. Exponent bits beyond the field's width are
  /// dropped. An all-ones exponent is infinity (zero significand) or NaN in
  /// formats with infinities, an ordinary exponent otherwise. Power-of-two
  /// formats take only the exponent, capped below the NaN pattern.
  static constexpr Float8 fromBitFields(FloatingPointSign sign, std::uint32_t exponentBitPattern,
                                        std::uint32_t significandBitPattern) {
    if constexpr (F.exponentOnly) {
      return Base::raw(std::uint8_t(std::min<std::uint32_t>(exponentBitPattern, F.nanPattern - 1)));
    } else {
      const std::uint32_t signPart = sign == FloatingPointSign::minus ? F.signMask() : 0u;
      const std::uint32_t e = exponentBitPattern & F.exponentAllOnes();
      const std::uint32_t m = significandBitPattern & F.significandMask();
      if (e < F.exponentAllOnes() || !F.hasInfinity)
        return Base::raw(std::uint8_t(signPart | (e << F.significandBits) | m));
      return Base::raw(std::uint8_t(m == 0 ? (signPart | F.infinityPattern) : F.nanPattern));
    }
  }
};

using Float8E4M3FN = Float8<E4M3FNSpec>;
using Float8E5M2 = Float8<E5M2Spec>;
using Float8E8M0FN = Float8<E8M0FNSpec>;

static_assert(sizeof(Float8E4M3FN) == 1 && std::is_trivially_copyable_v<Float8E4M3FN>);

} // namespace TarselNumerics

template <TarselNumerics::Float8Spec Spec>
struct std::hash<TarselNumerics::Float8<Spec>> {
  std::size_t operator()(TarselNumerics::Float8<Spec> value) const noexcept {
    return std::hash<std::uint8_t>{}(value.bitPattern());
  }
};

template <TarselNumerics::Float8Spec Spec>
struct std::numeric_limits<TarselNumerics::Float8<Spec>>
    : TarselNumerics::detail::NarrowFloatLimits<TarselNumerics::Float8<Spec>,
                                                TarselNumerics::Float8<Spec>::format> {};
