#pragma once
// Reading a Scalar as one element of a scalar type. Only the raw 64-bit
// word is looked at: the scalar's own type is neither consulted nor
// converted from, so a scalar built from the bytes of an element of S gives
// that element back bit for bit, and one of another type gives whatever its
// bits say in S's format (which is why callers compare the types first).

#include "TarselNumerics/CastRules.h"
#include "TarselRuntime/Arrays/Scalar.h"
#include "TarselRuntime/Support/TarselError.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace TarselRuntime {

/// Whether scalarValue has a rule for S: bool, the 8- to 64-bit integers,
/// float8e5m2, float8e4m3fn, float16, bfloat16, float32 and float64.
constexpr bool hasScalarValue(ScalarType s) {
  switch (s) {
  case ScalarType::bool_:
  case ScalarType::int8: case ScalarType::int16: case ScalarType::int32: case ScalarType::int64:
  case ScalarType::uint8: case ScalarType::uint16: case ScalarType::uint32: case ScalarType::uint64:
  case ScalarType::float8e5m2: case ScalarType::float8e4m3fn:
  case ScalarType::float16: case ScalarType::bfloat16: case ScalarType::float32: case ScalarType::float64:
    return true;
  default:
    return false;
  }
}

/// The scalar as an element of S: bool is 1 when any bit is set; the signed
/// integers and the floating types take the low bits of their width as
/// their bit pattern; the unsigned integers take the whole word, which must
/// fit (TarselError otherwise, since the scalar then holds no element of S).
template <ScalarType S> TarselNumerics::ScalarStorageType<S> scalarValue(const Scalar &scalar) {
  static_assert(hasScalarValue(S), "Scalar.value called with an unhandled type");
  using T = TarselNumerics::ScalarStorageType<S>;
  const uint64_t raw = scalar.rawStorage;
  if constexpr (S == ScalarType::bool_) {
    return T(raw != 0);
  } else if constexpr (S == ScalarType::uint8 || S == ScalarType::uint16 || S == ScalarType::uint32) {
    if (raw > std::numeric_limits<T>::max())
      throw TarselError::invalidValue("Scalar value " + std::to_string(raw) + " does not fit " +
                                      std::string(TarselNumerics::name(S)));
    return T(raw);
  } else if constexpr (std::is_integral_v<T>) {
    return std::bit_cast<T>(static_cast<std::make_unsigned_t<T>>(raw));
  } else if constexpr (S == ScalarType::float16) {
    return std::bit_cast<_Float16>(static_cast<uint16_t>(raw));
  } else if constexpr (S == ScalarType::float32) {
    return std::bit_cast<float>(static_cast<uint32_t>(raw));
  } else if constexpr (S == ScalarType::float64) {
    return std::bit_cast<double>(raw);
  } else {
    // bfloat16 and the float8 formats.
    return T::fromBitPattern(static_cast<decltype(T().bitPattern())>(raw));
  }
}

/// The scalar as an integer of its own type: signed types sign-extended
/// from their bit count, unsigned ones zero-extended. None for the other
/// types and for an unsigned value above the signed 64-bit range.
inline std::optional<int64_t> scalarIntegerValue(const Scalar &scalar) {
  const ScalarType type = scalar.scalarType;
  const int bits = TarselNumerics::bitCount(type);
  if (TarselNumerics::isSignedInteger(type) && bits <= 64) {
    const int unused = 64 - bits;
    return std::bit_cast<int64_t>(scalar.rawStorage << unused) >> unused;
  }
  if (TarselNumerics::isUnsignedInteger(type) && bits <= 64 &&
      scalar.rawStorage <= uint64_t(std::numeric_limits<int64_t>::max()))
    return int64_t(scalar.rawStorage);
  return std::nullopt;
}

} // namespace TarselRuntime
