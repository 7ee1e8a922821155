#pragma once
// Shared helpers of the batch matmul tests: the op program, a slow reference
// that follows the definition literally (zero fill, then per batch, row i,
// inner index j and column k one multiply and one add, each rounded in the
// element type's arithmetic, written here independently of the kernel's
// rules), arrays with chosen layouts, random elements mixed with special
// values, and a bit-for-bit comparison in which any two NaNs agree.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselNumerics/Float8.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace MatmulTests {

using namespace KernelTests;
using Bytes = std::vector<std::byte>;
using Shape = std::vector<int64_t>;
using TarselRuntime::SharedNDArray;

inline constexpr const char *plainOp = "tarsel.batch_matmul";
inline constexpr const char *broadcastingOp = "tarsel.decomposable.broadcasting_batch_matmul";
inline constexpr Mode bothModes[] = {Mode::fast, Mode::reference};

inline const OpProgram &ops() {
  static const OpProgram program = programWithOps({plainOp, broadcastingOp});
  return program;
}

/// The 17 supported scalar types.
inline const std::vector<ScalarType> &supportedTypes() {
  static const std::vector<ScalarType> types{
      ScalarType::int8,       ScalarType::int16,        ScalarType::int32,   ScalarType::int64,
      ScalarType::uint8,      ScalarType::uint16,       ScalarType::uint32,  ScalarType::uint64,
      ScalarType::float8e5m2, ScalarType::float8e4m3fn, ScalarType::float16, ScalarType::float32,
      ScalarType::float64,    ScalarType::bfloat16,     ScalarType::cfloat16, ScalarType::cfloat32,
      ScalarType::cfloat64};
  return types;
}

inline int64_t elementCount(const Shape &shape) {
  return std::accumulate(shape.begin(), shape.end(), int64_t(1), std::multiplies<>());
}

inline Shape denseStrides(const Shape &shape) {
  Shape strides(shape.size(), 1);
  for (std::size_t d = shape.size(); d-- > 1;)
    strides[d - 1] = strides[d] * shape[d];
  return strides;
}

inline std::size_t elementBytes(ScalarType type) { return std::size_t(TarselNumerics::byteCount(type)); }

// --- Element arithmetic of the reference --------------------------------------

/// float16 by the compiler's own conversion (nearest even).
inline uint16_t halfOf(float value) { return std::bit_cast<uint16_t>(static_cast<_Float16>(value)); }
inline float fromHalf(uint16_t bits) { return static_cast<float>(std::bit_cast<_Float16>(bits)); }

/// bfloat16 narrowing as defined: keep the upper 16 bits, add 1 when the
/// lower 16 exceed 0x8000 or equal it while the upper half is odd.
inline uint16_t bfloatOf(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  uint32_t upper = bits >> 16;
  const uint32_t lower = bits & 0xFFFFu;
  if (lower > 0x8000u || (lower == 0x8000u && (upper & 1u)))
    upper += 1;
  return uint16_t(upper);
}
inline float fromBfloat(uint16_t bits) { return std::bit_cast<float>(uint32_t(bits) << 16); }

/// One element of any supported type as raw bits (up to 16 bytes).
struct Element {
  uint64_t low = 0, high = 0;
};

inline Element load(ScalarType type, const std::byte *p) {
  Element e;
  const std::size_t n = elementBytes(type);
  std::memcpy(&e.low, p, std::min<std::size_t>(n, 8));
  if (n > 8)
    std::memcpy(&e.high, p + 8, n - 8);
  return e;
}

inline void store(ScalarType type, std::byte *p, Element e) {
  const std::size_t n = elementBytes(type);
  std::memcpy(p, &e.low, std::min<std::size_t>(n, 8));
  if (n > 8)
    std::memcpy(p + 8, &e.high, n - 8);
}

/// A real floating-point part: one of the formats, as bits.
enum class Part { half, single, dual };

inline double partValue(Part part, uint64_t bits) {
  switch (part) {
  case Part::half: return fromHalf(uint16_t(bits));
  case Part::single: return std::bit_cast<float>(uint32_t(bits));
  case Part::dual: return std::bit_cast<double>(bits);
  }
  return 0;
}

/// a op b of two parts, rounded to the part's format ('*', '+', '-').
inline uint64_t partOperation(Part part, uint64_t a, uint64_t b, char op) {
  auto apply = [op](auto x, auto y) { return op == '*' ? x * y : op == '+' ? x + y : x - y; };
  switch (part) {
  case Part::half: return halfOf(apply(fromHalf(uint16_t(a)), fromHalf(uint16_t(b))));
  case Part::single:
    return std::bit_cast<uint32_t>(apply(std::bit_cast<float>(uint32_t(a)), std::bit_cast<float>(uint32_t(b))));
  case Part::dual: return std::bit_cast<uint64_t>(apply(std::bit_cast<double>(a), std::bit_cast<double>(b)));
  }
  return 0;
}

/// a op b in the element type's arithmetic, '*' or '+'.
inline Element operate(ScalarType type, Element a, Element b, char op) {
  using TarselNumerics::Float8E4M3FN;
  using TarselNumerics::Float8E5M2;
  const int bits = TarselNumerics::bitCount(type);
  Element r;
  switch (type) {
  case ScalarType::int8: case ScalarType::int16: case ScalarType::int32: case ScalarType::int64:
  case ScalarType::uint8: case ScalarType::uint16: case ScalarType::uint32: case ScalarType::uint64: {
    // Exact in 64 bits modulo 2^64, then reduced to the width: wrapping.
    const uint64_t value = op == '*' ? a.low * b.low : a.low + b.low;
    r.low = bits == 64 ? value : value & ((uint64_t(1) << bits) - 1);
    return r;
  }
  case ScalarType::float16: r.low = partOperation(Part::half, a.low, b.low, op); return r;
  case ScalarType::float32: r.low = partOperation(Part::single, a.low, b.low, op); return r;
  case ScalarType::float64: r.low = partOperation(Part::dual, a.low, b.low, op); return r;
  case ScalarType::bfloat16: {
    const float x = fromBfloat(uint16_t(a.low)), y = fromBfloat(uint16_t(b.low));
    r.low = bfloatOf(op == '*' ? x * y : x + y);
    return r;
  }
  case ScalarType::float8e5m2: case ScalarType::float8e4m3fn: {
    // The 8-bit formats' decoding and rounding are the number types' own.
    const bool e5 = type == ScalarType::float8e5m2;
    auto decode = [e5](uint64_t v) {
      return e5 ? Float8E5M2::fromBitPattern(uint8_t(v)).toFloat() : Float8E4M3FN::fromBitPattern(uint8_t(v)).toFloat();
    };
    const float x = decode(a.low), y = decode(b.low), v = op == '*' ? x * y : x + y;
    r.low = e5 ? Float8E5M2(v).bitPattern() : Float8E4M3FN(v).bitPattern();
    return r;
  }
  case ScalarType::cfloat16: case ScalarType::cfloat32: case ScalarType::cfloat64: {
    const Part part = type == ScalarType::cfloat16 ? Part::half : type == ScalarType::cfloat32 ? Part::single : Part::dual;
    const int partBits = bits / 2;
    const uint64_t mask = partBits == 64 ? ~uint64_t(0) : (uint64_t(1) << partBits) - 1;
    auto real = [&](Element e) { return partBits == 64 ? e.low : e.low & mask; };
    auto imaginary = [&](Element e) { return partBits == 64 ? e.high : (e.low >> partBits) & mask; };
    uint64_t re, im;
    if (op == '+') {
      re = partOperation(part, real(a), real(b), '+');
      im = partOperation(part, imaginary(a), imaginary(b), '+');
    } else {
      const uint64_t ac = partOperation(part, real(a), real(b), '*');
      const uint64_t bd = partOperation(part, imaginary(a), imaginary(b), '*');
      const uint64_t ad = partOperation(part, real(a), imaginary(b), '*');
      const uint64_t bc = partOperation(part, imaginary(a), real(b), '*');
      re = partOperation(part, ac, bd, '-');
      im = partOperation(part, ad, bc, '+');
    }
    if (partBits == 64) {
      r.low = re;
      r.high = im;
    } else {
      r.low = re | (im << partBits);
    }
    return r;
  }
  default: throw std::logic_error("no reference arithmetic for this type");
  }
}

// --- Arrays --------------------------------------------------------------------

/// An operand: its storage, shape, strides (empty for dense) and byte offset.
struct Operand {
  Bytes storage;
  Shape shape;
  Shape strides;
  int64_t byteOffset = 0;

  Shape effectiveStrides() const { return strides.empty() ? denseStrides(shape) : strides; }
  SharedNDArray array(ScalarType type) { return arrayOver(storage, type, shape, strides, byteOffset); }
  /// Byte position of the element at a multi-index.
  std::size_t at(ScalarType type, const Shape &index) const {
    const Shape s = effectiveStrides();
    int64_t offset = 0;
    for (std::size_t d = 0; d < index.size(); ++d)
      offset += index[d] * s[d];
    return std::size_t(byteOffset + offset * int64_t(elementBytes(type)));
  }
};

/// Storage for a layout: enough bytes for the largest offset the strides
/// reach, filled with `fill`.
inline Operand makeOperand(ScalarType type, Shape shape, Shape strides = {}, int64_t byteOffset = 0,
                           std::byte fill = std::byte{0}) {
  Operand o{{}, std::move(shape), std::move(strides), byteOffset};
  const Shape s = o.effectiveStrides();
  int64_t last = 0;
  bool empty = false;
  for (std::size_t d = 0; d < o.shape.size(); ++d) {
    empty = empty || o.shape[d] == 0;
    last += (o.shape[d] - 1) * s[d];
  }
  const int64_t elements = empty ? 0 : last + 1;
  o.storage.assign(std::size_t(byteOffset + elements * int64_t(elementBytes(type)) + 16), fill);
  return o;
}

/// Random bits for every element slot of the storage; for floating types a
/// share of the elements becomes a special value (NaN, infinities, signed
/// zeros, subnormals, the largest finite value) and the rest stay small, so
/// that sums are neither all overflowing nor all exact.
void fillRandom(ScalarType type, Operand &operand, uint32_t seed);

/// The output of x · y computed as defined, in a dense array of the output
/// shape.
Bytes referenceProduct(ScalarType type, const Operand &x, const Operand &y, const Shape &outputShape);

/// The output shape B + [M, N] of two operand shapes (which must fit).
Shape productShape(const Shape &x, const Shape &y);

/// Compares the output's elements (through its layout) with a dense
/// expected run: the same bits, or both NaN. Returns the first difference,
/// "" when none.
std::string compareOutput(ScalarType type, const Operand &output, const Bytes &expected);

} // namespace MatmulTests
