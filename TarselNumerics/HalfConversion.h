// Single precision to IEEE half precision (float16): the element rule and a
// fast conversion of whole runs, shared by every kernel library.
//
// - floatToHalfBits / floatToHalf: one value, rounding to nearest with ties
//   to even; magnitudes from 65520 up become infinity; a NaN stays a NaN of
//   the same sign (quiet, upper payload bits kept).
// - halfBitsToFloat / halfToFloat: the exact widening back, as the
//   processors' own conversion gives it (a NaN keeps sign and payload and
//   becomes quiet), written with selects only so that loops over arrays
//   vectorise (the compiler's own conversion is a library call per element
//   without F16C);
// - convertFloatsToHalves: a run of values, bit for bit the same rule, with
//   the processor's own conversion (x86-64 F16C, four values at a time) where
//   the processor has one and vectorisable blocks of the rule elsewhere.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace TarselNumerics {

/// Single precision to float16 bits, rounding to nearest with ties to even;
/// magnitudes from 65520 up become infinity, a NaN stays a NaN of the same
/// sign (quiet, upper payload bits kept). Written with selects only, so that
/// loops over arrays vectorise.
constexpr std::uint16_t floatToHalfBits(float x) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t sign = (bits >> 16) & 0x8000u;
  const std::uint32_t abs = bits & 0x7FFFFFFFu;
  // Normal half range: rebias the exponent (127 − 15) and round away 13 bits;
  // a carry out of the significand moves into the exponent.
  const std::uint32_t rebased = abs - (112u << 23);
  const std::uint32_t normal = (rebased + 0xFFFu + ((rebased >> 13) & 1u)) >> 13;
  // Subnormal half range: adding 0.5 (whose unit in the last place is the
  // half subnormal step 2^-24) rounds the magnitude to a whole number of
  // steps, ties to even; the low bits of the sum count them. The operand is
  // capped at the least normal half so the sum stays in 0.5's binade.
  const float small = std::bit_cast<float>(abs < 0x38800000u ? abs : 0x38800000u);
  const std::uint32_t subnormal = std::bit_cast<std::uint32_t>(small + 0.5f) - std::bit_cast<std::uint32_t>(0.5f);
  // Blend with masks rather than branches, so that loops vectorise.
  const auto mask = [](bool condition) { return std::uint32_t(0) - std::uint32_t(condition); };
  const std::uint32_t isSubnormal = mask(abs < 0x38800000u);
  std::uint32_t result = (subnormal & isSubnormal) | (normal & ~isSubnormal);
  const std::uint32_t isInfinite = mask(abs >= 0x477FF000u); // 65520 and more, infinity
  result = (0x7C00u & isInfinite) | (result & ~isInfinite);
  const std::uint32_t isNaN = mask(abs > 0x7F800000u);
  const std::uint32_t nan = 0x7E00u | ((abs >> 13) & 0x3FFu);
  result = (nan & isNaN) | (result & ~isNaN);
  return std::uint16_t(sign | result);
}

inline _Float16 floatToHalf(float x) { return std::bit_cast<_Float16>(floatToHalfBits(x)); }

/// float16 bits to single precision, exactly: a finite magnitude moved into
/// single precision's field positions and scaled by 2^(127 − 15) (exact,
/// subnormal halves included); infinities and NaNs get the all-ones
/// exponent with their significand kept, and a NaN the quiet bit, as the
/// processors' own conversion does.
constexpr float halfBitsToFloat(std::uint16_t h) {
  const std::uint32_t sign = std::uint32_t(h & 0x8000u) << 16;
  const std::uint32_t abs = h & 0x7FFFu;
  const float finite = std::bit_cast<float>(abs << 13) * 0x1p112f;
  const std::uint32_t quiet = 0x00400000u & (std::uint32_t(0) - std::uint32_t(abs > 0x7C00u));
  const std::uint32_t special = 0x7F800000u | ((abs & 0x3FFu) << 13) | quiet;
  const std::uint32_t isSpecial = std::uint32_t(0) - std::uint32_t(abs >= 0x7C00u);
  const std::uint32_t magnitude = (special & isSpecial) | (std::bit_cast<std::uint32_t>(finite) & ~isSpecial);
  return std::bit_cast<float>(sign | magnitude);
}

inline float halfToFloat(_Float16 x) { return halfBitsToFloat(std::bit_cast<std::uint16_t>(x)); }

namespace detail {

#if defined(__x86_64__)
/// The processor's single-to-half conversion (round to nearest even,
/// overflow to infinity, NaN kept quiet with its sign and upper payload), bit
/// for bit the rule of floatToHalfBits, four values at a time; returns how
/// many it converted (count rounded down to a multiple of 4).
__attribute__((target("f16c"))) inline std::size_t floatsToHalvesByProcessor(const float *in,
                                                                              _Float16 *out,
                                                                              std::size_t count) {
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4)
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i),
                     _mm_cvtps_ph(_mm_loadu_ps(in + i), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  return i;
}

/// Whether this processor has F16C (asked once per process).
inline bool processorConvertsHalves() {
  static const bool supported = __builtin_cpu_supports("f16c");
  return supported;
}
#endif

} // namespace detail

/// Converts `count` values from `in` into `out` by floatToHalfBits. The two
/// runs must not overlap; neither needs more than its element alignment.
inline void convertFloatsToHalves(const float *in, _Float16 *out, std::size_t count) {
  std::size_t i = 0;
#if defined(__x86_64__)
  if (detail::processorConvertsHalves())
    i = detail::floatsToHalvesByProcessor(in, out, count);
#endif
  // Fixed-size blocks of independent elements, which the compiler runs as
  // vector operations.
  constexpr std::size_t block = 8;
  for (; i + block <= count; i += block) {
#pragma GCC ivdep
    for (std::size_t j = 0; j < block; ++j)
      out[i + j] = floatToHalf(in[i + j]);
  }
  for (; i < count; ++i)
    out[i] = floatToHalf(in[i]);
}

} // namespace TarselNumerics
