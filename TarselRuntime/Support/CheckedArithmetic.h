#pragma once
// Overflow-checked 64-bit arithmetic for shape, stride, offset and byte-count
// computations. Shapes come from program files and callers, so an overflow is
// an input error, never a silent wrap.

#include "TarselRuntime/Support/TarselError.h"

#include <cstdint>
#include <span>

namespace TarselRuntime {

/// The most bytes one array may take: the 48-bit virtual address space of
/// 64-bit processors (256 TiB). Larger sizes come from damaged input.
constexpr int64_t maximumArrayByteCount = int64_t{1} << 48;

[[noreturn]] inline void throwSizeOverflow() {
  throw TarselError::invalidValue("Array size computation overflows 64-bit integers.");
}

inline int64_t checkedAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r))
    throwSizeOverflow();
  return r;
}

inline int64_t checkedSub(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r))
    throwSizeOverflow();
  return r;
}

inline int64_t checkedMul(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r))
    throwSizeOverflow();
  return r;
}

/// Product of the entries (1 for an empty list), overflow-checked.
inline int64_t checkedProduct(std::span<const int64_t> values) {
  int64_t p = 1;
  for (int64_t v : values)
    p = checkedMul(p, v);
  return p;
}

/// Floor and ceiling division for a positive divisor.
inline int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline int64_t ceilDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

/// Bytes that hold `elements` packed elements of `bitCount` bits each.
/// Whole-byte elements are counted in bytes, so that only a byte count that
/// does not fit is an overflow.
inline int64_t packedByteCount(int64_t elements, int64_t bitCount) {
  if (bitCount % 8 == 0)
    return checkedMul(elements, bitCount / 8);
  return ceilDiv(checkedMul(elements, bitCount), 8);
}

} // namespace TarselRuntime
