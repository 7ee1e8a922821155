// BFloat16: the upper half of an IEEE single-precision number (1 sign bit,
// 8 exponent bits with bias 127, 7 significand bits), stored as 16 bits.
// Operations widen to single precision, compute there and narrow once.
#pragma once

#include "TarselNumerics/NarrowFloat.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace TarselNumerics {

namespace detail {

inline constexpr NarrowFormat kBFloat16Format{
    .exponentBits = 8,
    .significandBits = 7,
    .bias = 127,
    .hasSignBit = true,
    .hasInfinity = true,
    .infinityPattern = 0x7F80,
    .hasNaN = true,
    .nanPattern = 0x7FC0,
    .signalingNaNPattern = 0x7FA0,
    .maxPosBits = 0x7F7F0000, // 3.3895314e38
    .overflow = OverflowRule::roundToInfinity,
    .nanRule = NaNRule::keepUpperBits,
    .exponentOnly = false,
};

inline constexpr NarrowArithmetic kBFloat16Arithmetic{
    .negationFlipsSignBit = true,
    .fusedAddProduct = true,
    .strideIsSelf = false,
};

} // namespace detail

class BFloat16
    : public detail::NarrowFloatBase<BFloat16, std::uint16_t, detail::kBFloat16Format, detail::kBFloat16Arithmetic> {
  using Base = detail::NarrowFloatBase<BFloat16, std::uint16_t, detail::kBFloat16Format, detail::kBFloat16Arithmetic>;

public:
  using Base::Base;

  /// Bit 15 from the sign, bits 14–7 the low 8 bits of the exponent pattern,
  /// bits 6–0 the low 7 bits of the significand pattern.
  static constexpr BFloat16 fromBitFields(FloatingPointSign sign, std::uint32_t exponentBitPattern,
                                          std::uint32_t significandBitPattern) {
    const std::uint32_t signPart = sign == FloatingPointSign::minus ? 0x8000u : 0u;
    return raw(std::uint16_t(signPart | ((exponentBitPattern & 0xFFu) << 7) | (significandBitPattern & 0x7Fu)));
  }

  /// The significand (negated when the sign is minus) times 2^exponent in
  /// single precision, narrowed once. NaN, infinite and zero significands are
  /// not scaled.
  static BFloat16 fromSignExponentSignificand(FloatingPointSign sign, int exponent, BFloat16 significand) {
    float value = significand.toFloat();
    if (sign == FloatingPointSign::minus) value = -value;
    if (std::isnan(value) || std::isinf(value) || value == 0.0f) return BFloat16(value);
    return BFloat16(std::scalbn(value, exponent));
  }

  /// The spacing of the binade of the magnitude: NaN for infinities and NaNs,
  /// the least subnormal for subnormals and zeros.
  constexpr BFloat16 ulp() const {
    if (!isFinite()) return nan();
    const std::uint32_t e = exponentBitPattern();
    if (e <= 7) return raw(std::uint16_t(e == 0 ? 1u : 1u << (e - 1))); // 2^(e - 134) is subnormal
    return raw(std::uint16_t((e - 7) << 7));
  }

  /// The shortest decimal text that reads back as the widened single-precision value.
  std::string description() const {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, toFloat());
    return std::string(buffer, result.ptr);
  }

  friend std::ostream& operator<<(std::ostream& os, BFloat16 value) { return os << value.description(); }
};

static_assert(sizeof(BFloat16) == 2 && alignof(BFloat16) == 2);
static_assert(std::is_trivially_copyable_v<BFloat16>);

} // namespace TarselNumerics

template <>
struct std::hash<TarselNumerics::BFloat16> {
  std::size_t operator()(TarselNumerics::BFloat16 value) const noexcept {
    return std::hash<std::uint16_t>{}(value.bitPattern());
  }
};

template <>
struct std::numeric_limits<TarselNumerics::BFloat16>
    : TarselNumerics::detail::NarrowFloatLimits<TarselNumerics::BFloat16, TarselNumerics::detail::kBFloat16Format> {};
