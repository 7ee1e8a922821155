// The nine ops on float16, float32, float64 and bfloat16: named values and
// special values on every path, the layouts that used to differ (maximum of
// zeros, float16 floor_divide), operand order, refused types, and the bits
// of a slow reference on every layout.

#include "tests/unit/TarselKernels/BroadcastBinary/BroadcastBinaryFloatReference.h"
#include "tests/unit/TarselKernels/BroadcastBinary/BroadcastBinaryTestSupport.h"

#include "TarselNumerics/ScalarType.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace BroadcastBinaryTests;
using namespace BroadcastBinaryTests::FloatReference;

std::size_t sizeOf(ScalarType type) { return denseBytes(type, 1); }

/// The element of `bytes` at index i, as raw bits of `size` bytes.
uint64_t bitsAt(const Bytes &bytes, std::size_t size, int64_t i) {
  uint64_t value = 0;
  std::memcpy(&value, bytes.data() + i * int64_t(size), size);
  return value;
}

Bytes repeated(uint64_t bits, std::size_t size, int64_t count) {
  Bytes bytes(std::size_t(count) * size);
  for (int64_t i = 0; i < count; ++i)
    std::memcpy(bytes.data() + i * int64_t(size), &bits, size);
  return bytes;
}

/// Every output element of `op` on x (shape aShape) and y (shape bShape),
/// each input filled with its one value.
std::vector<uint64_t> outputs(const std::string &op, ScalarType type, uint64_t x, uint64_t y,
                              const std::vector<int64_t> &aShape, const std::vector<int64_t> &bShape,
                              const std::vector<int64_t> &outShape) {
  const std::size_t size = sizeOf(type);
  Bytes a = repeated(x, size, elementCount(aShape)), b = repeated(y, size, elementCount(bShape));
  Bytes out(std::size_t(elementCount(outShape)) * size, std::byte{0xA5});
  run(op, {arrayOver(a, type, aShape), arrayOver(b, type, bShape)}, arrayOver(out, type, outShape));
  std::vector<uint64_t> values;
  for (int64_t i = 0; i < elementCount(outShape); ++i)
    values.push_back(bitsAt(out, size, i));
  return values;
}

/// The layouts of the three walks: rank 0 (general walk), [2, 8] with
/// [2, 8] (contiguous rows), [2, 8] with one value (broadcast rows) and one
/// value with [2, 8] (broadcast rows, repeated value first), [2, 7] (short
/// rows: general walk).
struct Shapes {
  const char *what;
  std::vector<int64_t> a, b, out;
};
const std::vector<Shapes> everyPath = {
    {"rank 0", {}, {}, {}},
    {"contiguous rows", {2, 8}, {2, 8}, {2, 8}},
    {"broadcast rows", {2, 8}, {2, 1}, {2, 8}},
    {"broadcast rows, repeated value first", {2, 1}, {2, 8}, {2, 8}},
    {"general walk", {2, 7}, {1, 7}, {2, 7}},
};

struct Named {
  const char *op;
  ScalarType type;
  uint64_t x, y, expected;
};

void expectOnEveryPath(const Named &c) {
  for (const Shapes &s : everyPath)
    for (uint64_t value : outputs(c.op, c.type, c.x, c.y, s.a, s.b, s.out))
      EXPECT_EQ(value, c.expected) << c.op << " " << TarselNumerics::name(c.type) << std::hex << " 0x" << c.x
                                   << ", 0x" << c.y << " (" << s.what << ")";
}

TEST(BroadcastBinaryFloat, NamedValuesOnEveryPath) {
  using enum ScalarType;
  const Named cases[] = {
      // float16: ties to even, overflow past 65504, one rounding of the quotient.
      {"tarsel.add", float16, 0x6800 /*2048*/, 0x3C00 /*1*/, 0x6800},
      {"tarsel.add", float16, 0x6800, 0x4200 /*3*/, 0x6802},
      {"tarsel.add", float16, 0x7BFF /*65504*/, 0x4B80 /*15*/, 0x7BFF},
      {"tarsel.add", float16, 0x7BFF, 0x4C00 /*16*/, 0x7C00},
      {"tarsel.mul", float16, 0x5C00 /*256*/, 0x5C00, 0x7C00},
      {"tarsel.divide", float16, 0x3C00, 0x4200, 0x3555},
      {"tarsel.pow", float16, 0x4000 /*2*/, 0x4B80 /*15*/, 0x7800},
      {"tarsel.pow", float16, 0x4000, 0x4C00 /*16*/, 0x7C00},
      {"tarsel.pow", float16, 0x7E00 /*NaN*/, 0x0000, 0x3C00},
      {"tarsel.pow", float16, 0x3C00, 0x7E00, 0x3C00},
      {"tarsel.floor_divide", float16, 0x4201 /*3.001953125*/, 0x3C01 /*1.0009765625*/, 0x4000},
      {"tarsel.floor_divide", float16, 0x67FD /*2045*/, 0x3BFF /*0.99951171875*/, 0x67FD},
      {"tarsel.floor_divide", float16, 0x7C00 /*+inf*/, 0x4000, 0x7E00},
      {"tarsel.floor_divide", float16, 0xC700 /*-7*/, 0x4000, 0xC400 /*-4*/},
      {"tarsel.modulo", float16, 0x7BFF, 0x3800 /*0.5*/, 0x0000},
      {"tarsel.minimum", float16, 0x7E01, 0xFE00, 0x7E01},
      {"tarsel.minimum", float16, 0x3C00, 0xFE00, 0xFE00},
      {"tarsel.maximum", float16, 0x0000, 0x8000, 0x0000},
      {"tarsel.maximum", float16, 0x8000, 0x0000, 0x8000},
      // float32
      {"tarsel.floor_divide", float32, 0x7F800000 /*+inf*/, 0x40000000 /*2*/, 0x7FC00000},
      {"tarsel.floor_divide", float32, 0xFF800000 /*-inf*/, 0x40400000 /*3*/, 0x7FC00000},
      {"tarsel.floor_divide", float32, 0x4B7FFFFD /*16777213*/, 0x3F7FFFFF /*0.99999994*/, 0x4B7FFFFE},
      {"tarsel.floor_divide", float32, 0x7F800000, 0x00000000, 0x7F800000},
      {"tarsel.floor_divide", float32, 0xFF800000, 0x00000000, 0xFF800000},
      {"tarsel.floor_divide", float32, 0xBF800000 /*-1*/, 0x7F800000, 0x80000000},
      {"tarsel.floor_divide", float32, 0x40E00000 /*7*/, 0xC0000000 /*-2*/, 0xC0800000 /*-4*/},
      {"tarsel.floor_divide", float32, 0xC0E00000 /*-7*/, 0xC0000000, 0x40400000 /*3*/},
      {"tarsel.modulo", float32, 0xC0E00000 /*-7*/, 0x40000000, 0xBF800000 /*-1*/},
      {"tarsel.modulo", float32, 0x40E00000, 0xC0000000 /*-2*/, 0x3F800000},
      {"tarsel.modulo", float32, 0x40B00000 /*5.5*/, 0x40000000, 0x3FC00000 /*1.5*/},
      {"tarsel.modulo", float32, 0xC0B00000 /*-5.5*/, 0x40000000, 0xBFC00000 /*-1.5*/},
      {"tarsel.modulo", float32, 0x80000000 /*-0*/, 0x40400000, 0x80000000},
      {"tarsel.modulo", float32, 0x40A00000 /*5*/, 0x7F800000, 0x40A00000},
      {"tarsel.divide", float32, 0x3F800000, 0x80000000, 0xFF800000},
      // A true division, also by a repeated divisor: 5 × (1/3 rounded)
      // would be one unit above the nearest quotient.
      {"tarsel.divide", float32, 0x40A00000 /*5*/, 0x40400000 /*3*/, 0x3FD55555},
      {"tarsel.divide", float64, 0x4014000000000000, 0x4008000000000000, 0x3FFAAAAAAAAAAAAB},
      {"tarsel.minimum", float32, 0x00000000, 0x80000000, 0x00000000},
      {"tarsel.minimum", float32, 0x80000000, 0x00000000, 0x80000000},
      // float64: the quiet NaN of floor_divide, a signalling NaN copied unchanged.
      {"tarsel.floor_divide", float64, 0x7FF0000000000000, 0x4000000000000000, 0x7FF8000000000000},
      {"tarsel.floor_divide", float64, 0x401C000000000000 /*7*/, 0x8000000000000000, 0xFFF0000000000000},
      {"tarsel.maximum", float64, 0x7FF0000000000123, 0x7FF0000000000000, 0x7FF0000000000123},
      {"tarsel.maximum", float64, 0x7FF0000000000000, 0x7FF0000000000123, 0x7FF0000000000123},
      {"tarsel.maximum", float64, 0x0000000000000000, 0x8000000000000000, 0x0000000000000000},
      {"tarsel.maximum", float64, 0x8000000000000000, 0x0000000000000000, 0x8000000000000000},
      // bfloat16: overflow by the carry, ties to even, quotient rounded first.
      {"tarsel.mul", bfloat16, 0x7F7F, 0x4000, 0x7F80},
      {"tarsel.add", bfloat16, 0x3F81, 0x3B80, 0x3F82},
      {"tarsel.add", bfloat16, 0x4380 /*256*/, 0x3F80 /*1*/, 0x4380},
      {"tarsel.add", bfloat16, 0x4381 /*258*/, 0x3F80, 0x4382},
      {"tarsel.divide", bfloat16, 0x3F80, 0x4040 /*3*/, 0x3EAB},
      {"tarsel.divide", bfloat16, 0x0003, 0x4000, 0x0002},
      {"tarsel.pow", bfloat16, 0x4040, 0x40E0 /*7*/, 0x4509},
      {"tarsel.floor_divide", bfloat16, 0xFF80, 0x4040, 0x7FC0},
      {"tarsel.floor_divide", bfloat16, 0x7F80, 0x4000, 0x7FC0},
      {"tarsel.floor_divide", bfloat16, 0xFF80, 0x0000, 0xFF80},
      {"tarsel.floor_divide", bfloat16, 0x4041, 0x3F81, 0x4040},
      {"tarsel.minimum", bfloat16, 0xFF80, 0xFF7F, 0xFF80},
      {"tarsel.maximum", bfloat16, 0x7F7F, 0x7F80, 0x7F80},
      {"tarsel.maximum", bfloat16, 0x7F81 /*signalling NaN*/, 0x3F80, 0x7F81},
      {"tarsel.minimum", bfloat16, 0x0000, 0x8000, 0x0000},
      {"tarsel.minimum", bfloat16, 0x8000, 0x0000, 0x8000},
      // Ties, subnormals and overflow by rounding in the 16-bit types.
      {"tarsel.mul", bfloat16, 0x3F81, 0x3FC0, 0x3FC2},
      {"tarsel.mul", bfloat16, 0x3F88, 0x3F88, 0x3F90},
      {"tarsel.divide", bfloat16, 0x0001, 0x4000, 0x0000},
      {"tarsel.mul", bfloat16, 0x7E81, 0x407E, 0x7F80},
      {"tarsel.pow", bfloat16, 0x4000, 0x3F00 /*0.5*/, 0x3FB5},
      {"tarsel.pow", bfloat16, 0x4000, 0x4180 /*16*/, 0x4780},
      {"tarsel.divide", float16, 0x0400, 0x4400 /*4*/, 0x0100},
      {"tarsel.mul", float16, 0x0003, 0x3800, 0x0002},
      {"tarsel.mul", float16, 0x0001, 0x3800, 0x0000},
      {"tarsel.mul", float16, 0x7BFF, 0x3C01, 0x7C00},
      {"tarsel.pow", float16, 0x4000, 0xCE00 /*-24*/, 0x0001},
      {"tarsel.pow", float16, 0x4000, 0xCE40 /*-25*/, 0x0000},
      // NaNs win and are copied unchanged, signalling ones included.
      {"tarsel.maximum", float16, 0x7C00, 0x7BFF, 0x7C00},
      {"tarsel.minimum", float16, 0x7C00, 0x7BFF, 0x7BFF},
      {"tarsel.minimum", float16, 0x7C01, 0x3C00, 0x7C01},
      {"tarsel.maximum", float16, 0x3C00, 0x7C01, 0x7C01},
      {"tarsel.maximum", bfloat16, 0x7F80, 0x7FC0, 0x7FC0},
      {"tarsel.minimum", bfloat16, 0x7FC0, 0x7F80, 0x7FC0},
      {"tarsel.minimum", bfloat16, 0xBF80, 0xC000, 0xC000},
      {"tarsel.maximum", bfloat16, 0xC000, 0xBF80, 0xBF80},
      {"tarsel.maximum", float32, 0x7FC00001, 0x7FC00002, 0x7FC00001},
      // Of two NaNs, add and mul pass on the left one's payload on every
      // path, vector loops included.
      {"tarsel.add", float32, 0x7FC00001, 0xFFC00002, 0x7FC00001},
      {"tarsel.mul", float32, 0xFFC00003, 0x7FC00002, 0xFFC00003},
      {"tarsel.add", float64, 0x7FF8000000000001, 0x7FF8000000000002, 0x7FF8000000000001},
      {"tarsel.mul", float16, 0x7E01, 0xFE02, 0x7E01},
      {"tarsel.add", bfloat16, 0xFFC1, 0x7FC2, 0xFFC1},
  };
  for (const Named &c : cases)
    expectOnEveryPath(c);
}

TEST(BroadcastBinaryFloat, InvalidOperationsGiveTheMachinesNaN) {
  // The expectations are computed here at run time, so they carry the sign
  // of the NaN this machine's arithmetic gives.
  volatile float zero = 0.0f, infinity = std::numeric_limits<float>::infinity();
  const uint32_t zeroByZero = std::bit_cast<uint32_t>(zero / zero);
  const uint32_t infinityLessInfinity = std::bit_cast<uint32_t>(infinity - infinity);
  const uint32_t remainderByZero = std::bit_cast<uint32_t>(::fmodf(7.0f, zero));
  expectOnEveryPath({"tarsel.divide", ScalarType::float32, 0, 0, zeroByZero});
  expectOnEveryPath({"tarsel.sub", ScalarType::float32, 0x7F800000, 0x7F800000, infinityLessInfinity});
  expectOnEveryPath({"tarsel.modulo", ScalarType::float32, 0x40E00000, 0, remainderByZero});
  expectOnEveryPath({"tarsel.sub", ScalarType::bfloat16, 0x7F80, 0x7F80, infinityLessInfinity >> 16});
  expectOnEveryPath({"tarsel.floor_divide", ScalarType::float32, 0x7F800000, 0x7F800000, zeroByZero});
  volatile double base = -8.0;
  const uint64_t negativeRoot = std::bit_cast<uint64_t>(::pow(base, 0.5));
  EXPECT_TRUE(std::isnan(std::bit_cast<double>(negativeRoot)));
  expectOnEveryPath({"tarsel.pow", ScalarType::float64, 0xC020000000000000, 0x3FE0000000000000, negativeRoot});
}

TEST(BroadcastBinaryFloat, MaximumOfZerosAndHalfFloorDivideDoNotDependOnTheLayout) {
  struct Case {
    const char *op;
    ScalarType type;
    uint64_t x, y, expected;
  };
  const Case cases[] = {
      {"tarsel.maximum", ScalarType::float64, 0x0000000000000000, 0x8000000000000000, 0x0000000000000000},
      {"tarsel.maximum", ScalarType::float64, 0x8000000000000000, 0x0000000000000000, 0x8000000000000000},
      {"tarsel.maximum", ScalarType::float32, 0x00000000, 0x80000000, 0x00000000},
      {"tarsel.maximum", ScalarType::float16, 0x8000, 0x0000, 0x8000},
      {"tarsel.maximum", ScalarType::bfloat16, 0x0000, 0x8000, 0x0000},
      {"tarsel.floor_divide", ScalarType::float16, 0x4201, 0x3C01, 0x4000},
  };
  const Shapes layouts[] = {
      {"[2, 7] (general walk)", {2, 7}, {2, 7}, {2, 7}},
      {"[2, 7] with [1, 7] (general walk)", {2, 7}, {1, 7}, {2, 7}},
      {"[2, 8] with [2, 1] (broadcast rows)", {2, 8}, {2, 1}, {2, 8}},
      {"[2, 8] with [1, 8] (contiguous rows)", {2, 8}, {1, 8}, {2, 8}},
  };
  for (const Case &c : cases)
    for (const Shapes &s : layouts)
      for (uint64_t value : outputs(c.op, c.type, c.x, c.y, s.a, s.b, s.out))
        EXPECT_EQ(value, c.expected) << c.op << " " << TarselNumerics::name(c.type) << " " << s.what;
}

TEST(BroadcastBinaryFloat, SubKeepsTheOperandOrder) {
  // A minuend [1] of 10 against [2, 8] of 1 … 16 gives 9, 8, …, −6; the
  // other way round −9 … 6.
  const auto check = [](ScalarType type, auto encode, auto decode) {
    SCOPED_TRACE(TarselNumerics::name(type));
    const std::size_t size = sizeOf(type);
    Bytes ten(size), row(16 * size), out(16 * size), swapped(16 * size);
    const uint64_t tenBits = encode(10.0);
    std::memcpy(ten.data(), &tenBits, size);
    for (int i = 0; i < 16; ++i) {
      const uint64_t bits = encode(double(i + 1));
      std::memcpy(row.data() + i * size, &bits, size);
    }
    run("tarsel.sub", {arrayOver(ten, type, {1}), arrayOver(row, type, {2, 8})}, arrayOver(out, type, {2, 8}));
    run("tarsel.sub", {arrayOver(row, type, {2, 8}), arrayOver(ten, type, {1})}, arrayOver(swapped, type, {2, 8}));
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(decode(bitsAt(out, size, i)), 9.0 - i);
      EXPECT_EQ(decode(bitsAt(swapped, size, i)), i - 9.0);
    }
  };
  check(ScalarType::float16, [](double v) { return uint64_t(Float16Codec::narrow(float(v))); },
        [](uint64_t b) { return double(Float16Codec::widen(uint16_t(b))); });
  check(ScalarType::float32, [](double v) { return uint64_t(Float32Codec::narrow(float(v))); },
        [](uint64_t b) { return double(Float32Codec::widen(uint32_t(b))); });
  check(ScalarType::float64, [](double v) { return Float64Codec::narrow(v); },
        [](uint64_t b) { return Float64Codec::widen(b); });
  check(ScalarType::bfloat16, [](double v) { return uint64_t(BFloat16Codec::narrow(float(v))); },
        [](uint64_t b) { return double(BFloat16Codec::widen(uint16_t(b))); });
}

TEST(BroadcastBinaryFloat, BoolAndFloat8E8M0AreRefused) {
  for (ScalarType type : {ScalarType::bool_, ScalarType::float8e8m0fn})
    for (const char *op : allOps) {
      Bytes a(4, std::byte{1}), b(4, std::byte{2}), out(4, std::byte{0x5A});
      EXPECT_EQ(kernelErrorDescription(op,
                                       [&] {
                                         run(op, {arrayOver(a, type, {4}), arrayOver(b, type, {4})},
                                             arrayOver(out, type, {4}));
                                       }),
                std::string("Kernel ") + op + " does not support scalar type " +
                    std::string(TarselNumerics::name(type)) + ".");
      EXPECT_EQ(out, Bytes(4, std::byte{0x5A}));
    }
}

/// Random bits (NaNs with payloads, infinities, subnormals and zeros among
/// them) on every layout case, each element against the reference.
template <class Codec> void checkEveryOpOnEveryLayout(ScalarType type) {
  using Bits = typename Codec::Bits;
  for (const char *op : allOps)
    checkEveryLayout<Bits>(op, type, [&](Bits x, Bits y) { return reference<Codec>(op, x, y); });
}

TEST(BroadcastBinaryFloat, EveryLayoutGivesTheReferenceBits) {
  checkEveryOpOnEveryLayout<Float16Codec>(ScalarType::float16);
  checkEveryOpOnEveryLayout<Float32Codec>(ScalarType::float32);
  checkEveryOpOnEveryLayout<Float64Codec>(ScalarType::float64);
  checkEveryOpOnEveryLayout<BFloat16Codec>(ScalarType::bfloat16);
}

TEST(BroadcastBinaryFloat, WorkerCountsGiveTheSameBits) {
  // A large flat run and a large broadcast-row run, split among workers.
  const std::size_t n = 1 << 16;
  Bytes a = randomBytes(n * 4, 7), b = randomBytes(n * 4, 8), rowValues = randomBytes(256 * 4, 9);
  Bytes expected(n * 4), expectedRows(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t x = uint32_t(bitsAt(a, 4, int64_t(i))), y = uint32_t(bitsAt(b, 4, int64_t(i)));
    const uint32_t v = reference<Float32Codec>("tarsel.pow", x, y);
    std::memcpy(expected.data() + i * 4, &v, 4);
    const uint32_t r = uint32_t(bitsAt(rowValues, 4, int64_t(i / 256)));
    const uint32_t w = reference<Float32Codec>("tarsel.floor_divide", x, r);
    std::memcpy(expectedRows.data() + i * 4, &w, 4);
  }
  forEachWorkerCount([&](std::size_t) {
    Bytes out(n * 4), rows(n * 4);
    run("tarsel.pow", {arrayOver(a, ScalarType::float32, {int64_t(n)}), arrayOver(b, ScalarType::float32, {int64_t(n)})},
        arrayOver(out, ScalarType::float32, {int64_t(n)}));
    run("tarsel.floor_divide",
        {arrayOver(a, ScalarType::float32, {256, 256}), arrayOver(rowValues, ScalarType::float32, {256, 1})},
        arrayOver(rows, ScalarType::float32, {256, 256}));
    EXPECT_EQ(out, expected);
    EXPECT_EQ(rows, expectedRows);
  });
}

} // namespace
