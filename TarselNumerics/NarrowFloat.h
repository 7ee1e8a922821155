// Shared machinery of the reduced-precision floating-point types (BFloat16,
// Float8, Float4): the one narrowing routine from single precision, the one
// widening routine back, integer rounding, text parsing, and the common
// floating-point interface that every narrow type offers by computing in
// single precision.
//
// Each narrow type describes its encoding with a `detail::NarrowFormat` value
// (a compile-time constant), so every rule below is written once and the
// compiler folds the format's constants into each type's copy.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <locale.h>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace TarselNumerics {

enum class FloatingPointSign : std::uint8_t { plus, minus };

enum class FloatingPointRoundingRule : std::uint8_t {
  toNearestOrAwayFromZero,
  toNearestOrEven,
  up,
  down,
  towardZero,
  awayFromZero,
};

enum class FloatingPointClassification : std::uint8_t {
  signalingNaN,
  quietNaN,
  negativeInfinity,
  negativeNormal,
  negativeSubnormal,
  negativeZero,
  positiveZero,
  positiveSubnormal,
  positiveNormal,
  positiveInfinity,
};

/// Integer types accepted by the integer conversions (bool excluded).
template <class T>
concept NarrowFloatInteger = std::is_integral_v<T> && !std::is_same_v<std::remove_cv_t<T>, bool>;

namespace detail {

/// What a magnitude above the greatest finite value becomes.
enum class OverflowRule : std::uint8_t {
  roundToInfinity,  // IEEE: round first; a carry past the greatest finite pattern gives infinity
  infinityAboveMax, // any unrounded magnitude above the greatest finite value gives infinity
  nanAboveMax,      // ... gives the NaN pattern
  saturateAtMax,    // ... is replaced by the greatest finite value
};

/// What a single-precision NaN becomes.
enum class NaNRule : std::uint8_t {
  keepUpperBits, // formats that share single precision's exponent: the upper significand bits
                 // are kept; when they are all zero the quiet bit is set so the result stays NaN
  formatNaN,     // the sign with the format's NaN pattern
  positiveZero,  // formats without NaN
};

/// Static description of one narrow encoding. Patterns are magnitudes (sign bit clear).
struct NarrowFormat {
  unsigned exponentBits;
  unsigned significandBits;
  int bias;
  bool hasSignBit;
  bool hasInfinity;
  std::uint32_t infinityPattern;
  bool hasNaN;
  std::uint32_t nanPattern; // the NaN pattern conversions produce
  std::uint32_t signalingNaNPattern;
  std::uint32_t maxPosBits; // single-precision bits of the greatest finite magnitude
  OverflowRule overflow;
  NaNRule nanRule;
  bool exponentOnly; // unsigned powers of two: no sign, no significand, no zero

  constexpr unsigned valueBits() const { return exponentBits + significandBits; }
  constexpr std::uint32_t signMask() const { return hasSignBit ? 1u << valueBits() : 0u; }
  constexpr std::uint32_t magnitudeMask() const { return (1u << valueBits()) - 1u; }
  constexpr std::uint32_t patternMask() const { return signMask() | magnitudeMask(); }
  constexpr std::uint32_t significandMask() const { return (1u << significandBits) - 1u; }
  constexpr std::uint32_t exponentAllOnes() const { return (1u << exponentBits) - 1u; }
  /// Shares single precision's exponent field, so widening is a shift.
  constexpr bool alignedWithFloat32() const { return exponentBits == 8 && bias == 127 && hasSignBit; }
};

/// Checks that a format can be handled by the routines below.
template <NarrowFormat F>
constexpr bool isSupportedFormat() {
  if (F.exponentBits < 1 || F.exponentBits > 8 || F.significandBits > 7) return false;
  if (F.valueBits() + (F.hasSignBit ? 1u : 0u) > 16) return false;
  if (F.exponentOnly) return !F.hasSignBit && F.significandBits == 0 && F.hasNaN;
  if (F.bias > 127 || F.significandBits == 0) return false;
  // Subnormals are decoded by one exact multiplication, which needs the least
  // subnormal to be a normal single-precision number (or the format to share
  // single precision's exponent).
  if (!F.alignedWithFloat32() && 128 - F.bias - int(F.significandBits) < 1) return false;
  if (F.nanRule == NaNRule::keepUpperBits &&
      (!F.alignedWithFloat32() || !F.hasInfinity || F.infinityPattern != F.exponentAllOnes() << F.significandBits))
    return false;
  return true;
}

// ---------------------------------------------------------------------------
// Single-precision bit helpers.

inline constexpr std::uint32_t kFloat32QuietNaN = 0x7FC00000u;
inline constexpr std::uint32_t kFloat32Infinity = 0x7F800000u;

constexpr std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }
constexpr float floatFromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

/// v shifted right by s (1 <= s <= 31), rounded to nearest with ties to even.
constexpr std::uint32_t roundShiftRightEven(std::uint32_t v, unsigned s) {
  const std::uint32_t half = 1u << (s - 1);
  return (v + (half - 1) + ((v >> s) & 1u)) >> s;
}

/// The exponent of a single-precision value: least int for zeros, greatest
/// for infinities and NaNs, the true exponent of subnormals.
constexpr int float32Exponent(float x) {
  const std::uint32_t abs = bitsOf(x) & 0x7FFFFFFFu;
  if (abs >= kFloat32Infinity) return std::numeric_limits<int>::max();
  if (abs == 0) return std::numeric_limits<int>::min();
  const int e = int(abs >> 23);
  if (e == 0) return -149 + (31 - std::countl_zero(abs));
  return e - 127;
}

/// The significand of a single-precision value: in [1, 2) for finite nonzero
/// values (subnormals normalised), +0 for zeros, +infinity for infinities.
constexpr float float32Significand(float x) {
  const std::uint32_t abs = bitsOf(x) & 0x7FFFFFFFu;
  if (abs > kFloat32Infinity) return floatFromBits(kFloat32QuietNaN);
  if (abs == kFloat32Infinity) return floatFromBits(kFloat32Infinity);
  if (abs == 0) return 0.0f;
  std::uint32_t fraction = abs & 0x7FFFFFu;
  if ((abs >> 23) == 0) {
    // Move the highest set bit to the implicit position.
    const int shift = std::countl_zero(fraction) - 8;
    fraction = (fraction << shift) & 0x7FFFFFu;
  }
  return floatFromBits((127u << 23) | fraction);
}

/// The power of two of a value's binade, with its sign; NaN when not finite.
constexpr float float32Binade(float x) {
  const std::uint32_t bits = bitsOf(x);
  const std::uint32_t abs = bits & 0x7FFFFFFFu;
  if (abs >= kFloat32Infinity) return floatFromBits(kFloat32QuietNaN);
  const std::uint32_t sign = bits & 0x80000000u;
  if (abs >= 0x00800000u || abs == 0) return floatFromBits(sign | (abs & 0x7F800000u));
  return floatFromBits(sign | (0x80000000u >> std::countl_zero(abs)));
}

inline float roundFloat32(float x, FloatingPointRoundingRule rule) {
  switch (rule) {
  case FloatingPointRoundingRule::toNearestOrAwayFromZero: return std::round(x);
  case FloatingPointRoundingRule::toNearestOrEven: return __builtin_roundevenf(x);
  case FloatingPointRoundingRule::up: return std::ceil(x);
  case FloatingPointRoundingRule::down: return std::floor(x);
  case FloatingPointRoundingRule::towardZero: return std::trunc(x);
  case FloatingPointRoundingRule::awayFromZero: return std::signbit(x) ? std::floor(x) : std::ceil(x);
  }
  return x;
}

/// Parses the whole text as a single-precision number (decimal or hexadecimal,
/// "inf", "infinity", "nan", "nan(...)", with an optional sign), independently
/// of the process locale. Leading or trailing characters that are not part of
/// the number make the text unparsable. Out-of-range magnitudes give ±infinity
/// or the nearest subnormal/zero, as correctly rounded conversion does.
inline std::optional<float> parseFloat32(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const unsigned char first = static_cast<unsigned char>(text.front());
  if (first == ' ' || (first >= '\t' && first <= '\r')) return std::nullopt;
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  const std::string copy(text);
  char* end = nullptr;
  const float value = strtof_l(copy.c_str(), &end, cLocale);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

// ---------------------------------------------------------------------------
// Narrowing and widening.

template <NarrowFormat F>
constexpr std::uint32_t narrowToPowerOfTwo(std::uint32_t bits) {
  const std::uint32_t abs = bits & 0x7FFFFFFFu;
  // No zero, infinity or negative values: zeros, infinities and NaNs share the NaN pattern.
  if (abs >= kFloat32Infinity || abs == 0) return F.nanPattern;
  if (bits >> 31) return 0; // negative values go to the least power of two
  const int biasedExponent = int(abs >> 23);
  if (biasedExponent == 0) return 0; // single-precision subnormals
  // A significand of 1.5 or more goes to the next power of two.
  const int r = biasedExponent - 127 + F.bias + ((abs & 0x400000u) ? 1 : 0);
  return std::uint32_t(std::clamp(r, 0, int(F.nanPattern) - 1));
}

/// Single precision to the format's pattern, rounding to nearest with ties to
/// even. The cases are combined with selects rather than early returns so that
/// the compiler can vectorise loops over arrays.
template <NarrowFormat F>
constexpr std::uint32_t narrowFloat32(float x) {
  static_assert(isSupportedFormat<F>());
  const std::uint32_t bits = bitsOf(x);
  if constexpr (F.exponentOnly) {
    return narrowToPowerOfTwo<F>(bits);
  } else {
    constexpr unsigned M = F.significandBits;
    const std::uint32_t sign = (bits >> 31) ? F.signMask() : 0u;
    const std::uint32_t abs = bits & 0x7FFFFFFFu;
    // Saturating formats round the greatest finite value instead (exact).
    const std::uint32_t magnitude =
        F.overflow == OverflowRule::saturateAtMax && abs > F.maxPosBits ? F.maxPosBits : abs;

    std::uint32_t result;
    if constexpr (F.alignedWithFloat32()) {
      // Same exponent field as single precision: subnormals and normals round
      // alike, and a carry past the greatest finite pattern gives infinity.
      result = roundShiftRightEven(magnitude, 23 - M);
    } else {
      // Normal range: rebias the exponent and drop the low significand bits; a
      // carry out of the significand moves into the exponent.
      const std::uint32_t normal = roundShiftRightEven(magnitude - (std::uint32_t(127 - F.bias) << 23), 23 - M);
      // Subnormal range: the magnitude as an integer count k of the least
      // subnormal step q, rounded (a count of 2^M is the least normal pattern).
      // Adding 2^23 × q gives a sum whose unit in the last place is q, so the
      // addition itself (in the default rounding mode, like all arithmetic of
      // these types) rounds to nearest with ties to even, and the low bits of
      // the sum are k.
      constexpr float stepScale = floatFromBits(std::uint32_t(127 + 23 + 1 - F.bias - int(M)) << 23);
      const std::uint32_t subnormal = bitsOf(floatFromBits(magnitude) + stepScale) - bitsOf(stepScale);
      constexpr std::uint32_t leastNormalBits = std::uint32_t(128 - F.bias) << 23;
      result = magnitude < leastNormalBits ? subnormal : normal;
    }

    // Magnitudes above the greatest finite value, judged before rounding.
    if constexpr (F.overflow == OverflowRule::infinityAboveMax) {
      result = abs > F.maxPosBits ? F.infinityPattern : result;
    } else if constexpr (F.overflow == OverflowRule::nanAboveMax) {
      result = abs > F.maxPosBits ? F.nanPattern : result;
    }
    if constexpr (F.hasInfinity && !F.alignedWithFloat32()) {
      result = abs == kFloat32Infinity ? F.infinityPattern : result;
    }

    // A NaN stays a NaN of the same sign where the format has one.
    std::uint32_t nan = 0;
    if constexpr (F.nanRule == NaNRule::keepUpperBits) {
      // The upper significand bits; when they are all zero (the pattern of
      // infinity) the quiet bit is set so that the result is still a NaN.
      const std::uint32_t upper = abs >> (23 - M);
      nan = upper == F.infinityPattern ? upper | (1u << (M - 1)) : upper;
    } else if constexpr (F.nanRule == NaNRule::formatNaN) {
      nan = F.nanPattern;
    }
    if constexpr (F.nanRule == NaNRule::positiveZero) {
      return abs > kFloat32Infinity ? 0u : sign | result;
    } else {
      return sign | (abs > kFloat32Infinity ? nan : result);
    }
  }
}

template <NarrowFormat F>
constexpr bool isNaNPattern(std::uint32_t pattern) {
  if (!F.hasNaN) return false;
  if (F.exponentOnly) return (pattern & F.magnitudeMask()) == F.nanPattern;
  const std::uint32_t magnitude = pattern & F.magnitudeMask();
  if (F.hasInfinity)
    return (magnitude >> F.significandBits) == F.exponentAllOnes() && (magnitude & F.significandMask()) != 0;
  return magnitude == F.nanPattern;
}

/// The format's pattern to single precision; exact.
template <NarrowFormat F>
constexpr float widenToFloat32(std::uint32_t pattern) {
  static_assert(isSupportedFormat<F>());
  constexpr unsigned M = F.significandBits;
  if constexpr (F.exponentOnly) {
    pattern &= F.magnitudeMask();
    if (pattern == F.nanPattern) return floatFromBits(kFloat32QuietNaN);
    const int e = int(pattern) - F.bias + 127;
    if (e >= 1) return floatFromBits(std::uint32_t(e) << 23);
    return e >= -22 ? floatFromBits(0x400000u >> -e) : 0.0f;
  } else {
    const std::uint32_t magnitude = pattern & F.magnitudeMask();
    const bool negative = (pattern & F.signMask()) != 0;
    const std::uint32_t sign = negative ? 0x80000000u : 0u;
    if constexpr (F.alignedWithFloat32()) {
      return floatFromBits(sign | (magnitude << (23 - M)));
    } else {
      if (isNaNPattern<F>(magnitude)) return floatFromBits(kFloat32QuietNaN);
      if (F.hasInfinity && magnitude == F.infinityPattern) return floatFromBits(sign | kFloat32Infinity);
      const std::uint32_t e = magnitude >> M;
      const std::uint32_t m = magnitude & F.significandMask();
      if (e == 0) {
        constexpr float step = floatFromBits(std::uint32_t(128 - F.bias - int(M)) << 23);
        const float value = float(m) * step; // exact
        return negative ? -value : value;
      }
      return floatFromBits(sign | (std::uint32_t(int(e) - F.bias + 127) << 23) | (m << (23 - M)));
    }
  }
}

/// Every byte's single-precision value, for formats stored in one byte.
template <NarrowFormat F>
constexpr std::array<float, 256> makeWideningTable() {
  std::array<float, 256> table{};
  for (std::uint32_t pattern = 0; pattern < 256; ++pattern) table[pattern] = widenToFloat32<F>(pattern);
  return table;
}

template <NarrowFormat F>
inline constexpr std::array<float, 256> kWideningTable = makeWideningTable<F>();

template <NarrowFormat F>
constexpr std::uint32_t greatestFinitePattern() {
  return narrowFloat32<F>(floatFromBits(F.maxPosBits));
}

/// The pattern integer conversions give on overflow: infinity, or the greatest
/// finite value when the format has no infinity.
template <NarrowFormat F>
constexpr std::uint32_t integerOverflowPattern() {
  return F.hasInfinity ? F.infinityPattern : greatestFinitePattern<F>();
}

struct IntegerNarrowing {
  std::uint32_t pattern;
  bool exact;
};

/// Position of the highest set bit of a non-zero magnitude (0 for 1).
template <class U>
constexpr int highestSetBit(U magnitude) {
  if constexpr (sizeof(U) > sizeof(std::uint64_t)) {
    const auto high = std::uint64_t(magnitude >> 64);
    if (high) return 127 - std::countl_zero(high);
    return 63 - std::countl_zero(std::uint64_t(magnitude));
  } else {
    return 63 - std::countl_zero(std::uint64_t(magnitude));
  }
}

/// The one rule of every integer conversion into a narrow format: the
/// integer constructors of BFloat16, Float8 and Float4 and the cast's
/// integer loops (CastRules.h, integerToNarrowFloat) all use it. The integer
/// itself is rounded, without a single-precision step:
///
/// 1. 0 gives the format's conversion of 0.0 (+0; the NaN pattern for the
///    power-of-two format, which has no zero).
/// 2. Otherwise, with m the magnitude and e the position of its highest set
///    bit, p the significand bits and E the exponent of the greatest finite
///    value: e > E gives the overflow pattern (infinity, or the greatest
///    finite value for formats without one) with the integer's sign.
/// 3. e <= p is exact: significand m << (p - e), low p bits kept.
/// 4. Otherwise the low p bits of m >> (e - p) are kept and rounded to
///    nearest, ties to an even kept significand; a carry out of the
///    significand raises e, and e > E then overflows as in 2.
/// 5. The pattern is sign | (e + bias) << p | significand. Formats without a
///    sign bit drop the sign (a negative integer becomes its magnitude's
///    value); in a format without infinity the all-ones pattern of the top
///    binade is its NaN (float8e4m3fn: magnitudes 465 … 495).
///
/// For a format without significand bits (float8e8m0fn) every kept
/// significand is 0, so ties go to the lower power of two (3 gives 2).
/// `exact` says the pattern's value is the integer itself.
template <NarrowFormat F, class U>
constexpr IntegerNarrowing narrowIntegerMagnitude(bool negative, U magnitude) {
  static_assert(isSupportedFormat<F>());
  static_assert(std::is_unsigned_v<U> || std::is_same_v<U, unsigned __int128>);
  constexpr int p = int(F.significandBits);
  constexpr int E = float32Exponent(floatFromBits(F.maxPosBits));
  constexpr U keptMask = (U(1) << p) - 1;
  if (magnitude == 0) return {narrowFloat32<F>(0.0f), !F.exponentOnly};
  const std::uint32_t sign = negative ? F.signMask() : 0u;
  const IntegerNarrowing overflow{sign | integerOverflowPattern<F>(), false};
  int e = highestSetBit(magnitude);
  if (e > E) return overflow;
  U kept;
  bool exact = true;
  if (e <= p) {
    kept = (magnitude << (p - e)) & keptMask;
  } else {
    const int k = e - p;
    kept = (magnitude >> k) & keptMask;
    const U rest = magnitude & ((U(1) << k) - 1);
    const U half = U(1) << (k - 1);
    exact = rest == 0;
    if (rest > half || (rest == half && (kept & 1))) {
      if (kept == keptMask) {
        kept = 0;
        ++e;
        if (e > E) return overflow;
      } else {
        ++kept;
      }
    }
  }
  const std::uint32_t pattern = sign | (std::uint32_t(e + F.bias) << p) | std::uint32_t(kept);
  if (isNaNPattern<F>(pattern) || (negative && !F.hasSignBit)) exact = false;
  return {pattern, exact};
}

/// The rule above for a value of any integer type (64-bit arithmetic for
/// types of up to 64 bits).
template <NarrowFormat F, NarrowFloatInteger I>
constexpr IntegerNarrowing narrowIntegerValue(I value) {
  using U = std::make_unsigned_t<I>;
  using Wide = std::conditional_t<(sizeof(I) > sizeof(std::uint64_t)), unsigned __int128, std::uint64_t>;
  if constexpr (std::is_signed_v<I>) {
    if (value < 0) return narrowIntegerMagnitude<F>(true, Wide(U(U(0) - U(value))));
  }
  return narrowIntegerMagnitude<F>(false, Wide(U(value)));
}

// ---------------------------------------------------------------------------
// The common interface.

/// Type-level choices where the narrow types differ beyond their encoding.
struct NarrowArithmetic {
  bool negationFlipsSignBit; // prefix minus flips the sign bit instead of decode, negate, encode
  bool fusedAddProduct;      // addProduct rounds once in single precision (fused multiply-add)
  bool strideIsSelf;         // the stride type is the type itself, not single precision
};

/// The choices of the 8- and 4-bit types.
inline constexpr NarrowArithmetic kMiniFloatArithmetic{
    .negationFlipsSignBit = false,
    .fusedAddProduct = false,
    .strideIsSelf = true,
};

template <class Derived, class Storage, NarrowFormat F, NarrowArithmetic A>
class NarrowFloatBase {
public:
  using BitPattern = Storage;
  using Stride = std::conditional_t<A.strideIsSelf, Derived, float>;
  static constexpr NarrowFormat format = F;

  static constexpr int exponentBitCount = int(F.exponentBits);
  static constexpr int significandBitCount = int(F.significandBits);
  static constexpr int radix = 2;

  constexpr NarrowFloatBase() = default;

  explicit constexpr NarrowFloatBase(float value) : bits_(Storage(narrowFloat32<F>(value))) {}
  explicit constexpr NarrowFloatBase(double value) : NarrowFloatBase(static_cast<float>(value)) {}
  explicit constexpr NarrowFloatBase(long double value) : NarrowFloatBase(static_cast<float>(value)) {}
  explicit constexpr NarrowFloatBase(_Float16 value) : NarrowFloatBase(static_cast<float>(value)) {}
  /// The integer rounded by narrowIntegerMagnitude's rule (the cast's):
  /// nearest, ties to even, no intermediate single-precision rounding;
  /// overflow gives `infinity()` with the integer's sign.
  template <NarrowFloatInteger I>
  explicit constexpr NarrowFloatBase(I value) : bits_(Storage(narrowIntegerValue<F>(value).pattern)) {}

  static constexpr Derived fromBitPattern(Storage pattern) { return raw(pattern); }
  static constexpr Derived fromFloatLiteral(float value) { return Derived(value); }
  /// A literal goes through single precision first (round to nearest, ties to even).
  static constexpr Derived fromIntegerLiteral(std::int64_t value) { return Derived(static_cast<float>(value)); }
  /// The value when the integer converts without rounding or overflow.
  template <NarrowFloatInteger I>
  static constexpr std::optional<Derived> exactly(I value) {
    const IntegerNarrowing result = narrowIntegerValue<F>(value);
    if (!result.exact) return std::nullopt;
    return raw(Storage(result.pattern));
  }
  /// The text parsed as a single-precision number, then narrowed.
  static std::optional<Derived> fromString(std::string_view text) {
    const std::optional<float> value = parseFloat32(text);
    if (!value) return std::nullopt;
    return Derived(*value);
  }
  /// |significand| × 2^exponent in single precision (the significand's own sign
  /// is dropped), negated when the sign is minus, then narrowed; a zero product
  /// keeps the sign. A NaN significand gives `nan()`. Power-of-two formats
  /// narrow 2^exponent and ignore sign and significand.
  static Derived fromSignExponentSignificand(FloatingPointSign sign, int exponent, Derived significand) {
    if (significand.isNaN()) return nan();
    if constexpr (F.exponentOnly) {
      return Derived(std::scalbn(1.0f, exponent));
    } else {
      const bool minus = sign == FloatingPointSign::minus;
      const float value = std::scalbn(std::fabs(significand.toFloat()), exponent);
      if (value == 0.0f) return raw(Storage(minus ? F.signMask() : 0u));
      return Derived(minus ? -value : value);
    }
  }
  /// The sign of the first value with the magnitude bits of the second.
  static constexpr Derived withSignOf(Derived signOf, Derived magnitudeOf) {
    return raw(Storage((signOf.bits_ & F.signMask()) | (magnitudeOf.bits_ & F.magnitudeMask())));
  }

  constexpr Storage bitPattern() const { return bits_; }
  constexpr void setBitPattern(Storage pattern) { bits_ = pattern; }

  constexpr operator float() const { return toFloat(); }
  constexpr float toFloat() const {
    // One-byte formats read a table of the widening rule's results.
    if constexpr (sizeof(Storage) == 1) return kWideningTable<F>[bits_];
    else return widenToFloat32<F>(bits_);
  }
  constexpr double toDouble() const { return double(toFloat()); }

  // Constants.
  static constexpr Derived zero() { return raw(0); }
  static constexpr Derived nan() { return raw(Storage(F.hasNaN ? F.nanPattern : 0u)); }
  static constexpr Derived signalingNaN() { return raw(Storage(F.hasNaN ? F.signalingNaNPattern : 0u)); }
  static constexpr Derived infinity() {
    return raw(Storage(F.hasInfinity ? F.infinityPattern : greatestFinitePattern<F>()));
  }
  static constexpr Derived greatestFiniteMagnitude() { return raw(Storage(greatestFinitePattern<F>())); }
  static constexpr Derived leastNormalMagnitude() { return raw(Storage(F.exponentOnly ? 0u : 1u << F.significandBits)); }
  static constexpr Derived leastNonzeroMagnitude() { return raw(1); }
  static constexpr Derived pi() { return Derived(std::numbers::pi_v<float>); }
  static constexpr Derived ulpOfOne() { return Derived(1.0f).ulp(); }

  // Arithmetic: widen, compute in single precision, narrow once.
  friend constexpr Derived operator+(Derived a, Derived b) { return Derived(a.toFloat() + b.toFloat()); }
  friend constexpr Derived operator-(Derived a, Derived b) { return Derived(a.toFloat() - b.toFloat()); }
  friend constexpr Derived operator*(Derived a, Derived b) { return Derived(a.toFloat() * b.toFloat()); }
  friend constexpr Derived operator/(Derived a, Derived b) { return Derived(a.toFloat() / b.toFloat()); }
  friend constexpr Derived& operator+=(Derived& a, Derived b) { return a = a + b; }
  friend constexpr Derived& operator-=(Derived& a, Derived b) { return a = a - b; }
  friend constexpr Derived& operator*=(Derived& a, Derived b) { return a = a * b; }
  friend constexpr Derived& operator/=(Derived& a, Derived b) { return a = a / b; }
  friend constexpr Derived operator+(Derived a) { return a; }
  friend constexpr Derived operator-(Derived a) {
    if constexpr (A.negationFlipsSignBit) return raw(Storage(a.bits_ ^ F.signMask()));
    else return Derived(-a.toFloat());
  }

  /// 0 − x, so negating +0 gives +0.
  constexpr void negate() { self() = Derived(0.0f - toFloat()); }
  Derived squareRoot() const { return Derived(std::sqrt(toFloat())); }
  void formSquareRoot() { self() = squareRoot(); }
  /// self + a × b, narrowed once.
  Derived addingProduct(Derived a, Derived b) const {
    if constexpr (A.fusedAddProduct) return Derived(std::fma(a.toFloat(), b.toFloat(), toFloat()));
    else {
      const float product = a.toFloat() * b.toFloat();
      return Derived(toFloat() + product);
    }
  }
  void addProduct(Derived a, Derived b) { self() = addingProduct(a, b); }
  /// IEEE remainder: the quotient rounded to nearest, ties to even.
  Derived remainder(Derived other) const { return Derived(std::remainder(toFloat(), other.toFloat())); }
  void formRemainder(Derived other) { self() = remainder(other); }
  /// The remainder of the quotient truncated toward zero.
  Derived truncatingRemainder(Derived other) const { return Derived(std::fmod(toFloat(), other.toFloat())); }
  void formTruncatingRemainder(Derived other) { self() = truncatingRemainder(other); }
  Derived rounded(FloatingPointRoundingRule rule = FloatingPointRoundingRule::toNearestOrAwayFromZero) const {
    return Derived(roundFloat32(toFloat(), rule));
  }
  void round(FloatingPointRoundingRule rule = FloatingPointRoundingRule::toNearestOrAwayFromZero) {
    self() = rounded(rule);
  }

  // Strides.
  constexpr Stride distance(Derived other) const {
    const float difference = other.toFloat() - toFloat();
    if constexpr (A.strideIsSelf) return Derived(difference);
    else return difference;
  }
  constexpr Derived advanced(Stride amount) const { return Derived(toFloat() + float(amount)); }

  // Comparisons on the widened values: NaN is unordered, +0 equals −0.
  friend constexpr bool operator==(Derived a, Derived b) { return a.toFloat() == b.toFloat(); }
  friend constexpr std::partial_ordering operator<=>(Derived a, Derived b) { return a.toFloat() <=> b.toFloat(); }
  constexpr bool isEqual(Derived other) const { return toFloat() == other.toFloat(); }
  constexpr bool isLess(Derived other) const { return toFloat() < other.toFloat(); }
  constexpr bool isLessThanOrEqualTo(Derived other) const { return toFloat() <= other.toFloat(); }
  /// IEEE total order: negative before positive (NaNs included), then by
  /// exponent and significand patterns; equal patterns are ordered.
  constexpr bool isTotallyOrdered(Derived other) const {
    if (isLess(other)) return true;
    const bool minus = sign() == FloatingPointSign::minus;
    if (sign() != other.sign()) return minus;
    if (exponentBitPattern() != other.exponentBitPattern())
      return (exponentBitPattern() > other.exponentBitPattern()) == minus;
    if (significandBitPattern() != other.significandBitPattern())
      return (significandBitPattern() > other.significandBitPattern()) == minus;
    return true;
  }
  static constexpr Derived minimum(Derived x, Derived y) { return (x <= y || y.isNaN()) ? x : y; }
  static constexpr Derived maximum(Derived x, Derived y) { return (x >= y || y.isNaN()) ? x : y; }
  static constexpr Derived minimumMagnitude(Derived x, Derived y) {
    return (x.magnitude() <= y.magnitude() || y.isNaN()) ? x : y;
  }
  static constexpr Derived maximumMagnitude(Derived x, Derived y) {
    return (x.magnitude() >= y.magnitude() || y.isNaN()) ? x : y;
  }

  // Classification.
  constexpr bool isNaN() const { return isNaNPattern<F>(bits_); }
  constexpr bool isInfinite() const { return F.hasInfinity && magnitudeBits() == F.infinityPattern; }
  constexpr bool isFinite() const {
    if (F.hasInfinity) return exponentBitPattern() != F.exponentAllOnes();
    return !isNaN();
  }
  constexpr bool isZero() const { return !F.exponentOnly && magnitudeBits() == 0; }
  constexpr bool isSubnormal() const {
    return !F.exponentOnly && exponentBitPattern() == 0 && magnitudeBits() != 0;
  }
  constexpr bool isNormal() const {
    if (F.exponentOnly) return !isNaN();
    return !isNaN() && !isInfinite() && exponentBitPattern() != 0;
  }
  constexpr bool isSignalingNaN() const { return false; }
  constexpr bool isCanonical() const { return true; }
  constexpr FloatingPointClassification floatingPointClass() const {
    using C = FloatingPointClassification;
    if (isNaN()) return C::quietNaN;
    const bool minus = sign() == FloatingPointSign::minus;
    if (isInfinite()) return minus ? C::negativeInfinity : C::positiveInfinity;
    if (isZero()) return minus ? C::negativeZero : C::positiveZero;
    if (isSubnormal()) return minus ? C::negativeSubnormal : C::positiveSubnormal;
    return minus ? C::negativeNormal : C::positiveNormal;
  }
  constexpr FloatingPointSign sign() const {
    return (bits_ & F.signMask()) ? FloatingPointSign::minus : FloatingPointSign::plus;
  }
  constexpr int signBit() const { return (bits_ & F.signMask()) ? 1 : 0; }
  constexpr Derived magnitude() const { return raw(Storage(magnitudeBits())); }

  // Fields.
  constexpr std::uint32_t exponentBitPattern() const { return magnitudeBits() >> F.significandBits; }
  constexpr std::uint32_t significandBitPattern() const { return bits_ & F.significandMask(); }
  constexpr int significandWidth() const { return int(F.significandBits); }
  constexpr int exponent() const { return float32Exponent(toFloat()); }
  constexpr Derived significand() const { return Derived(float32Significand(toFloat())); }
  constexpr Derived binade() const { return Derived(float32Binade(toFloat())); }

  // Neighbours.
  constexpr Derived nextUp() const {
    const std::uint32_t p = bits_ & F.patternMask();
    if (isNaN()) return self();
    if (F.hasInfinity && p == F.infinityPattern) return self();
    if (!F.hasInfinity && p == greatestFinitePattern<F>()) return self();
    if (F.hasSignBit && (p & F.magnitudeMask()) == 0) return raw(1);
    if (p & F.signMask()) return raw(Storage(p - 1));
    return raw(Storage(p + 1));
  }
  constexpr Derived nextDown() const {
    if (isNaN()) return self();
    if constexpr (!F.hasSignBit) {
      // No negative values: step down directly; the least value has no lower neighbour.
      const std::uint32_t p = bits_ & F.patternMask();
      return p == 0 ? self() : raw(Storage(p - 1));
    } else {
      return -((-self()).nextUp());
    }
  }
  /// The distance to `nextUp`, narrowed (zero at a greatest finite value that stays itself).
  constexpr Derived ulp() const { return Derived(nextUp().toFloat() - toFloat()); }

protected:
  static constexpr Derived raw(Storage pattern) {
    Derived value;
    value.bits_ = pattern;
    return value;
  }
  constexpr std::uint32_t magnitudeBits() const { return bits_ & F.magnitudeMask(); }
  constexpr Derived& self() { return static_cast<Derived&>(*this); }
  constexpr const Derived& self() const { return static_cast<const Derived&>(*this); }

private:
  Storage bits_ = 0;
};

/// `std::numeric_limits` for a narrow type.
template <class T, NarrowFormat F>
struct NarrowFloatLimits {
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = F.hasSignBit;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = F.hasInfinity;
  static constexpr bool has_quiet_NaN = F.hasNaN;
  static constexpr bool has_signaling_NaN = false;
  static constexpr std::float_denorm_style has_denorm = F.significandBits > 0 ? std::denorm_present : std::denorm_absent;
  static constexpr bool has_denorm_loss = false;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
  static constexpr bool is_iec559 = false;
  static constexpr bool is_bounded = true;
  static constexpr bool is_modulo = false;
  static constexpr int digits = int(F.significandBits) + 1;
  static constexpr int digits10 = (digits - 1) * 30103 / 100000;
  static constexpr int max_digits10 = 2 + digits * 30103 / 100000;
  static constexpr int radix = 2;
  static constexpr int min_exponent = F.exponentOnly ? 1 - F.bias : 2 - F.bias;
  static constexpr int max_exponent = int(greatestFinitePattern<F>() >> F.significandBits) - F.bias + 1;
  static constexpr int min_exponent10 = (min_exponent - 1) * 30103 / 100000;
  static constexpr int max_exponent10 = (max_exponent - 1) * 30103 / 100000;
  static constexpr bool traps = false;
  static constexpr bool tinyness_before = false;

  static constexpr T min() noexcept { return T::leastNormalMagnitude(); }
  static constexpr T max() noexcept { return T::greatestFiniteMagnitude(); }
  static constexpr T lowest() noexcept {
    if constexpr (F.hasSignBit) return T::fromBitPattern(typename T::BitPattern(F.signMask() | greatestFinitePattern<F>()));
    else return T::fromBitPattern(0);
  }
  static constexpr T epsilon() noexcept { return T::ulpOfOne(); }
  static constexpr T round_error() noexcept { return T(0.5f); }
  static constexpr T infinity() noexcept { return F.hasInfinity ? T::infinity() : T(); }
  static constexpr T quiet_NaN() noexcept { return F.hasNaN ? T::nan() : T(); }
  static constexpr T signaling_NaN() noexcept { return F.hasNaN ? T::signalingNaN() : T(); }
  static constexpr T denorm_min() noexcept { return T::leastNonzeroMagnitude(); }
};

} // namespace detail

/// A sequence of values stepping from a start towards an end. The k-th value is
/// computed from the start each time (start advanced by k × step, with k and
/// the product in the stride type), never by repeated additions, so rounding
/// does not accumulate; neighbouring values may therefore repeat. In formats
/// that saturate instead of overflowing, the value or the offset k × step can
/// reach the format's last value in the stepping direction and stay there; the
/// sequence then ends at the first repeat instead of repeating forever.
template <class T>
class StrideSequence {
public:
  using Stride = typename T::Stride;

  StrideSequence(T start, T end, Stride step, bool inclusive)
      : start_(start), end_(end), step_(step), inclusive_(inclusive) {
    if (!(step > Stride(0.0f)) && !(step < Stride(0.0f)))
      throw std::invalid_argument("stride step must be nonzero");
  }

  class iterator {
  public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;

    T operator*() const { return current_; }
    iterator& operator++() {
      const T previous = current_;
      ++index_;
      const Stride offset = owner_->offsetAt(index_);
      current_ = owner_->start_.advanced(offset);
      const bool repeated = !(previous < current_) && !(current_ < previous);
      done_ = (repeated && (owner_->atLimit(current_) || owner_->atLimit(offset))) || !owner_->inRange(current_);
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return it.done_; }

  private:
    friend class StrideSequence;
    explicit iterator(const StrideSequence* owner)
        : owner_(owner), current_(owner->start_), done_(!owner->inRange(owner->start_)) {}
    const StrideSequence* owner_;
    std::int64_t index_ = 0;
    T current_;
    bool done_;
  };

  iterator begin() const { return iterator(this); }
  std::default_sentinel_t end() const { return {}; }

private:
  bool ascending() const { return step_ > Stride(0.0f); }
  Stride offsetAt(std::int64_t index) const { return Stride(index) * step_; }
  /// Whether a value can no longer move in the stepping direction.
  template <class V>
  bool atLimit(V value) const {
    if constexpr (std::is_floating_point_v<V>) {
      return std::isinf(value);
    } else {
      const V next = ascending() ? value.nextUp() : value.nextDown();
      return next.bitPattern() == value.bitPattern();
    }
  }
  bool inRange(T value) const {
    if (ascending()) return inclusive_ ? value <= end_ : value < end_;
    return inclusive_ ? value >= end_ : value > end_;
  }

  T start_;
  T end_;
  Stride step_;
  bool inclusive_;
};

/// Values from `start` up to (or down to) `end`, excluding `end`.
template <class T>
StrideSequence<T> strideTo(T start, T end, typename T::Stride step) {
  return StrideSequence<T>(start, end, step, false);
}

/// Values from `start` up to (or down to) `end`, including `end` when reached.
template <class T>
StrideSequence<T> strideThrough(T start, T end, typename T::Stride step) {
  return StrideSequence<T>(start, end, step, true);
}

} // namespace TarselNumerics
