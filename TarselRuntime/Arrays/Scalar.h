#pragma once
// Scalar: one element value tagged with its scalar type, as held by a scalar
// register and built by kernels that need a single constant (for example the
// pad value of a pad operation, read from the first element of an operand).
// The element's bytes are kept in memory order in a 64-bit word; bytes
// beyond the element's size are zero, so equality and hashing are bitwise.

#include "TarselRuntime/Support/ScalarType.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>

namespace TarselRuntime {

struct Scalar {
  /// The most bytes one scalar can hold.
  static constexpr std::size_t maxByteCount = sizeof(std::uint64_t);

  ScalarType scalarType;
  /// Byte 0 of the element is the least significant byte.
  std::uint64_t rawStorage;

  /// A scalar of `scalarType` from the bytes of one element (exactly the
  /// type's byte count), or 0 when no bytes are given. Refuses more than 8
  /// bytes, so the 16-byte types cannot be stored, and more bytes than one
  /// element of the type has.
  Scalar(ScalarType scalarType, std::optional<std::span<const std::byte>> bytes);

  friend bool operator==(const Scalar &, const Scalar &) = default;

  /// Mixes the type's declaration index, then the raw storage.
  std::size_t hashValue() const noexcept;
};

std::ostream &operator<<(std::ostream &os, const Scalar &scalar);

} // namespace TarselRuntime

template <> struct std::hash<TarselRuntime::Scalar> {
  std::size_t operator()(const TarselRuntime::Scalar &scalar) const noexcept {
    return scalar.hashValue();
  }
};
