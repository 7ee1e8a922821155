#pragma once
// Packed storage of element types narrower than a byte (int2 … int7,
// uint1 … uint7, float4e2m1fn). Element e of a buffer of w-bit elements
// occupies bits e × w … e × w + w − 1, bits numbered least significant first
// (bit k is bit k % 8 of byte k / 8). An element may straddle two bytes: its
// low bits sit in the high bits of the first byte.
//
// The checked routines take spans and refuse positions outside them; the
// `Unchecked` forms take a raw byte address for the copy kernels, which have
// validated their ranges already.

#include "TarselNumerics/ScalarType.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace TarselRuntime {

/// Smallest value of a bit-packable integer type as its two's-complement
/// byte (int2, int4, int6, int8, uint1, uint2, uint3, uint4, uint6, uint8).
/// Other types are refused with "<name> does not support bit packing.".
uint8_t packedMinValue(TarselNumerics::ScalarType scalarType);
/// Largest value of a bit-packable integer type.
uint8_t packedMaxValue(TarselNumerics::ScalarType scalarType);

/// (1 << w) − 1 for the types of fewer than 8 bits; other types are refused.
uint8_t subByteMask(TarselNumerics::ScalarType scalarType);

/// Element `index` of width `bitWidth` (1 … 8) from `data`, sign-extended
/// to 8 bits when `isSigned`. Refuses a width outside 1 … 8, a negative index,
/// a bit position that overflows and bytes outside `data`.
uint8_t loadPackedElement(int64_t index, int bitWidth, std::span<const std::byte> data,
                          bool isSigned);

/// Writes the low bits of `value` as element `index` of `data`, the width
/// being the bit count of `scalarType` (a type accepted by subByteMask).
/// Neighbouring elements are left unchanged.
void storePackedElement(uint8_t value, int64_t index, TarselNumerics::ScalarType scalarType,
                        std::span<std::byte> data);

namespace detail {

/// Byte and bit of a (possibly negative) packed element position; the shift
/// floors, so element −1 of a 4-bit buffer is the high nibble of byte −1.
struct PackedPosition {
  int64_t byte;
  int bit;
};
inline PackedPosition packedPosition(int64_t index, int bitWidth) {
  const int64_t p = index * bitWidth;
  return {p >> 3, static_cast<int>(p & 7)};
}

inline uint8_t loadPackedElementUnchecked(const std::byte *data, int64_t index, int bitWidth,
                                          bool isSigned) {
  const auto [byte, e] = packedPosition(index, bitWidth);
  const unsigned mask = (1u << bitWidth) - 1u;
  const auto *bytes = reinterpret_cast<const uint8_t *>(data);
  unsigned value = (static_cast<unsigned>(bytes[byte]) >> e) & mask;
  if (8 - e < bitWidth)
    value |= (static_cast<unsigned>(bytes[byte + 1]) & ((1u << (bitWidth + e - 8)) - 1u))
             << (8 - e);
  if (isSigned && bitWidth < 8) {
    const int shift = 8 - bitWidth;
    return static_cast<uint8_t>(static_cast<int8_t>(static_cast<uint8_t>(value << shift)) >>
                                shift);
  }
  return static_cast<uint8_t>(value);
}

inline void storePackedElementUnchecked(std::byte *data, int64_t index, int bitWidth,
                                        uint8_t value) {
  const auto [byte, e] = packedPosition(index, bitWidth);
  const unsigned mask = (1u << bitWidth) - 1u;
  const unsigned v = value & mask;
  auto *bytes = reinterpret_cast<uint8_t *>(data);
  bytes[byte] = static_cast<uint8_t>((v << e) | (bytes[byte] & ~(mask << e)));
  if (e > 8 - bitWidth)
    bytes[byte + 1] =
        static_cast<uint8_t>((v >> (8 - e)) | (bytes[byte + 1] & ~(mask >> (8 - e))));
}

} // namespace detail
} // namespace TarselRuntime
