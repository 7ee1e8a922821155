#pragma once
// Approximate equality of two values under an absolute and a relative
// tolerance, and the bfloat16 test of being approximately zero that decides
// which bfloat16 elements count as zero.

#include "TarselNumerics/BFloat16.h"

#include <cmath>
#include <cstdint>

namespace TarselNumerics {

namespace detail {
/// b when b >= a, else a: a NaN first operand is kept, a NaN second one
/// dropped.
template <class M> constexpr M approximateMax(M a, M b) { return b >= a ? b : a; }
} // namespace detail

/// True when `self` equals `other`, or when their distance norm(self −
/// other) is finite and at most max(absoluteTolerance, max(norm(self),
/// norm(other)) × relativeTolerance). The tolerances are used as given
/// (negative or NaN ones take part unchanged); a NaN distance gives false.
template <class T, class M, class Norm>
bool isApproximatelyEqual(const T &self, const T &other, M absoluteTolerance, M relativeTolerance, Norm &&norm) {
  if (self == other)
    return true;
  const M distance = norm(self - other);
  const M scale = detail::approximateMax<M>(norm(self), norm(other));
  const M bound = detail::approximateMax<M>(absoluteTolerance, scale * relativeTolerance);
  return std::isfinite(static_cast<double>(distance)) && distance <= bound;
}

/// The bfloat16 instance, computed in bfloat16 (each operation widened to
/// float32 and rounded back): the norm is the magnitude, a difference is
/// finite unless all exponent bits are set.
inline bool isApproximatelyEqual(BFloat16 self, BFloat16 other, BFloat16 absoluteTolerance,
                                 BFloat16 relativeTolerance) {
  if (self == other)
    return true;
  const auto magnitude = [](BFloat16 x) { return BFloat16::fromBitPattern(uint16_t(x.bitPattern() & 0x7FFFu)); };
  const BFloat16 distance = magnitude(BFloat16(self.toFloat() - other.toFloat()));
  const BFloat16 scale = detail::approximateMax(magnitude(self), magnitude(other));
  const BFloat16 bound =
      detail::approximateMax(absoluteTolerance, BFloat16(scale.toFloat() * relativeTolerance.toFloat()));
  const bool finite = (distance.bitPattern() & 0x7F80u) != 0x7F80u;
  return finite && distance <= bound;
}

/// Whether a bfloat16 counts as non-zero: not approximately equal to 0 with
/// the relative tolerance 181 × 2^−19 (bit pattern 0x39B5) and the absolute
/// tolerance that tolerance times the least normal magnitude (2^−126),
/// rounded in bfloat16 (to +0). Every value except ±0 counts as non-zero.
inline bool isNotApproximatelyZero(BFloat16 x) {
  const BFloat16 relative = BFloat16::fromBitPattern(0x39B5);
  const BFloat16 absolute = BFloat16(relative.toFloat() * BFloat16::fromBitPattern(0x0080).toFloat());
  return !isApproximatelyEqual(x, BFloat16::zero(), absolute, relative);
}

} // namespace TarselNumerics
