// The nine ops on float8e5m2 and float8e4m3fn: named values (overflow,
// NaN patterns, the quotient rounded before the floor) and every one of
// the 65,536 operand pairs against a slow reference, on the flat run, both
// broadcast-row orders and the general walk.

#include "tests/unit/TarselKernels/BroadcastBinary/BroadcastBinaryFloatReference.h"
#include "tests/unit/TarselKernels/BroadcastBinary/BroadcastBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using namespace BroadcastBinaryTests;
using namespace BroadcastBinaryTests::FloatReference;

uint8_t single(const std::string &op, ScalarType type, uint8_t x, uint8_t y) {
  Bytes a{std::byte{x}}, b{std::byte{y}}, out{std::byte{0xA5}};
  run(op, {arrayOver(a, type, {}), arrayOver(b, type, {})}, arrayOver(out, type, {}));
  return uint8_t(out[0]);
}

TEST(BroadcastBinaryFloat8, NamedValues) {
  using enum ScalarType;
  // The NaN of an invalid operation keeps the sign this machine's
  // arithmetic gives it, computed here at run time.
  volatile float infinity = std::numeric_limits<float>::infinity();
  const uint8_t invalidE5M2 = std::signbit(infinity - infinity) ? 0xFD : 0x7D;
  const struct {
    const char *op;
    ScalarType type;
    uint8_t x, y, expected;
  } cases[] = {
      {"tarsel.add", float8e5m2, 0x7B /*57344*/, 0x68 /*2048*/, 0x7C},
      {"tarsel.add", float8e5m2, 0x7B, 0x7B, 0x7C},
      {"tarsel.sub", float8e5m2, 0x7C, 0x7C, invalidE5M2},
      {"tarsel.sub", float8e5m2, 0x3C /*1*/, 0x40 /*2*/, 0xBC},
      {"tarsel.mul", float8e5m2, 0x5C /*256*/, 0x5C, 0x7C},
      {"tarsel.divide", float8e5m2, 0x3C, 0x00, 0x7C},
      {"tarsel.divide", float8e5m2, 0xBC, 0x00, 0xFC},
      {"tarsel.floor_divide", float8e5m2, 0x7C, 0x40, 0x7D},
      {"tarsel.floor_divide", float8e5m2, 0x7C, 0x00, 0x7C},
      {"tarsel.floor_divide", float8e5m2, 0x40, 0x7C, 0x00},
      {"tarsel.floor_divide", float8e5m2, 0x43 /*3.5*/, 0x3D /*1.25*/, 0x42 /*3: 2.8 rounds to 3 first*/},
      {"tarsel.floor_divide", float8e5m2, 0xC7 /*-7*/, 0x40, 0xC4 /*-4*/},
      {"tarsel.modulo", float8e5m2, 0xC7, 0x40, 0xBC},
      {"tarsel.maximum", float8e5m2, 0xFE, 0x7C, 0xFE},
      {"tarsel.maximum", float8e5m2, 0x00, 0x80, 0x00},
      {"tarsel.maximum", float8e5m2, 0x80, 0x00, 0x80},
      {"tarsel.minimum", float8e5m2, 0xFC, 0xFF, 0xFF},
      {"tarsel.minimum", float8e5m2, 0x01, 0x00, 0x00},
      {"tarsel.maximum", float8e5m2, 0x01, 0x00, 0x01},
      {"tarsel.add", float8e4m3fn, 0x7E /*448*/, 0x58 /*16*/, 0x7F},
      {"tarsel.mul", float8e4m3fn, 0x68 /*32*/, 0x58, 0x7F},
      {"tarsel.divide", float8e4m3fn, 0x38, 0x00, 0x7F},
      {"tarsel.divide", float8e4m3fn, 0xB8, 0x00, 0xFF},
      {"tarsel.floor_divide", float8e4m3fn, 0x53 /*11*/, 0x39 /*1.125*/, 0x52 /*10*/},
      {"tarsel.floor_divide", float8e4m3fn, 0x38, 0x00, 0x7F},
      {"tarsel.floor_divide", float8e4m3fn, 0xB8, 0x00, 0x7F},
      {"tarsel.floor_divide", float8e4m3fn, 0x45 /*3.25*/, 0x39 /*1.125*/, 0x44 /*3*/},
      {"tarsel.pow", float8e4m3fn, 0x40 /*2*/, 0x51 /*9*/, 0x7F},
      {"tarsel.pow", float8e4m3fn, 0x7F, 0x00, 0x38},
      {"tarsel.minimum", float8e4m3fn, 0xFF, 0x38, 0xFF},
      {"tarsel.minimum", float8e4m3fn, 0x38, 0x7F, 0x7F},
      {"tarsel.minimum", float8e4m3fn, 0xFE, 0x08, 0xFE},
      {"tarsel.maximum", float8e4m3fn, 0x7E, 0x7F, 0x7F},
      {"tarsel.maximum", float8e4m3fn, 0x08, 0x07, 0x08},
      {"tarsel.minimum", float8e4m3fn, 0xFD, 0x7E, 0xFD},
      // A NaN operand of the arithmetic ops comes out as the positive NaN.
      {"tarsel.add", float8e5m2, 0xFD, 0x3C, 0x7D},
      {"tarsel.mul", float8e5m2, 0x3C, 0xFF, 0x7D},
      {"tarsel.add", float8e4m3fn, 0xFF, 0x38, 0x7F},
      {"tarsel.modulo", float8e4m3fn, 0x38, 0xFF, 0x7F},
      {"tarsel.floor_divide", float8e5m2, 0xBC /*-1*/, 0x7C, 0x80},
  };
  for (const auto &c : cases)
    EXPECT_EQ(int(single(c.op, c.type, c.x, c.y)), int(c.expected))
        << c.op << " " << TarselNumerics::name(c.type) << std::hex << " 0x" << int(c.x) << ", 0x" << int(c.y);
  EXPECT_EQ(invalidE5M2, 0xFD) << "this machine's invalid operation gives a negative NaN";
}

/// Every (x, y) byte pair on four layouts: x runs along the rows of a
/// [256, 256] output and y down its columns.
template <class Codec> void checkEveryPair(ScalarType type) {
  Bytes all(256), pairsX(65536), pairsY(65536);
  for (int i = 0; i < 256; ++i)
    all[std::size_t(i)] = std::byte(i);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      pairsX[std::size_t(y * 256 + x)] = std::byte(x);
      pairsY[std::size_t(y * 256 + x)] = std::byte(y);
    }
  for (const char *op : allOps) {
    SCOPED_TRACE(std::string(TarselNumerics::name(type)) + " " + op);
    // Output element (y, x) of a dense [256, 256] output.
    Bytes expected(65536), swappedExpected(65536);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        expected[std::size_t(y * 256 + x)] = std::byte(reference<Codec>(op, uint8_t(x), uint8_t(y)));
        swappedExpected[std::size_t(y * 256 + x)] = std::byte(reference<Codec>(op, uint8_t(y), uint8_t(x)));
      }
    Bytes flat(65536), rows(65536), swappedRows(65536), general(65536);
    run(op, {arrayOver(pairsX, type, {256, 256}), arrayOver(pairsY, type, {256, 256})},
        arrayOver(flat, type, {256, 256}));
    run(op, {arrayOver(all, type, {256}), arrayOver(all, type, {256, 1})}, arrayOver(rows, type, {256, 256}));
    run(op, {arrayOver(all, type, {256, 1}), arrayOver(all, type, {256})},
        arrayOver(swappedRows, type, {256, 256}));
    // A transposed output: element (i, j) = op(i, j) lies at j·256 + i.
    run(op, {arrayOver(all, type, {256, 1}), arrayOver(all, type, {1, 256})},
        arrayOver(general, type, {256, 256}, {1, 256}));
    EXPECT_EQ(flat, expected) << "flat run";
    EXPECT_EQ(rows, expected) << "broadcast rows";
    EXPECT_EQ(swappedRows, swappedExpected) << "broadcast rows, repeated value first";
    EXPECT_EQ(general, expected) << "general walk";
  }
}

TEST(BroadcastBinaryFloat8, EveryPairGivesTheReferenceOnEveryPath) {
  checkEveryPair<E5M2Codec>(ScalarType::float8e5m2);
  checkEveryPair<E4M3FNCodec>(ScalarType::float8e4m3fn);
}

} // namespace
