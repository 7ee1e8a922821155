#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

using namespace TarselRuntime;
using TarselNumerics::ScalarType;
using TarselRuntimeTests::bytes;
using TarselRuntimeTests::errorText;

namespace {

// Bit-by-bit reference of the packed order: bit k of the stream is bit k % 8
// of byte k / 8.
bool bitAt(const std::vector<std::byte> &data, int64_t k) {
  return (static_cast<unsigned>(data[k / 8]) >> (k % 8)) & 1u;
}

TEST(BitPacking, Uint2ElementsFillAByteLowestBitsFirst) {
  std::vector<std::byte> data(1, std::byte{0});
  const int values[] = {1, 2, 3, 0};
  for (int i = 0; i < 4; ++i)
    storePackedElement(static_cast<uint8_t>(values[i]), i, ScalarType::uint2, data);
  EXPECT_EQ(data[0], std::byte{0x39});
  EXPECT_EQ(loadPackedElement(2, 2, data, false), 3);
}

TEST(BitPacking, Int3ElementStraddlesTwoBytes) {
  std::vector<std::byte> data(2, std::byte{0});
  storePackedElement(0b101, 2, ScalarType::int3, data);
  EXPECT_EQ(data[0], std::byte{0b0100'0000}); // bits 6 and 7: 1 and 0
  EXPECT_EQ(data[1], std::byte{0b0000'0001}); // bit 8
  EXPECT_EQ(static_cast<int8_t>(loadPackedElement(2, 3, data, true)), -3);
  EXPECT_EQ(loadPackedElement(2, 3, data, false), 5);
}

TEST(BitPacking, StoreKeepsNeighbouringElements) {
  std::vector<std::byte> data = bytes({0xAB});
  storePackedElement(0x5, 0, ScalarType::uint4, data);
  EXPECT_EQ(data[0], std::byte{0xA5});

  std::vector<std::byte> ones = bytes({0xFF, 0xFF});
  storePackedElement(0, 9, ScalarType::uint1, ones);
  EXPECT_EQ(ones[0], std::byte{0xFF});
  EXPECT_EQ(ones[1], std::byte{0xFD}); // element 9 is bit 1 of byte 1
}

// Every width: writing a pattern element by element gives exactly the bits
// the reference order says, and each element reads back.
TEST(BitPacking, RoundTripMatchesBitOrderForEveryWidth) {
  const ScalarType types[] = {ScalarType::uint1, ScalarType::uint2, ScalarType::uint3,
                              ScalarType::uint4, ScalarType::uint5, ScalarType::uint6,
                              ScalarType::uint7};
  for (ScalarType type : types) {
    const int w = TarselNumerics::bitCount(type);
    SCOPED_TRACE(w);
    const int64_t count = 19;
    std::vector<std::byte> data((count * w + 7) / 8 + 1, std::byte{0x5A});
    std::vector<uint8_t> values;
    for (int64_t i = 0; i < count; ++i)
      values.push_back(static_cast<uint8_t>((i * 37 + 11) & ((1 << w) - 1)));
    for (int64_t i = 0; i < count; ++i)
      storePackedElement(values[i], i, type, data);
    for (int64_t i = 0; i < count; ++i) {
      unsigned fromBits = 0;
      for (int b = 0; b < w; ++b)
        fromBits |= unsigned(bitAt(data, i * w + b)) << b;
      EXPECT_EQ(fromBits, values[i]) << "element " << i;
      EXPECT_EQ(loadPackedElement(i, w, data, false), values[i]) << "element " << i;
    }
    // Bits after the last element keep the original pattern.
    for (int64_t k = count * w; k < static_cast<int64_t>(data.size()) * 8; ++k)
      EXPECT_EQ(bitAt(data, k), bool((0x5A >> (k % 8)) & 1)) << "bit " << k;
  }
}

TEST(BitPacking, SignedLoadSignExtends) {
  struct Case {
    int width;
    int stored;
    int expected;
  };
  const Case cases[] = {{2, 0b10, -2}, {2, 0b01, 1}, {4, 0xF, -1}, {4, 0x8, -8}, {6, 0x20, -32},
                        {7, 0x3F, 63}, {8, 0x80, -128}, {1, 1, -1}};
  for (const Case &c : cases) {
    std::vector<std::byte> data = bytes({c.stored, 0});
    EXPECT_EQ(static_cast<int8_t>(loadPackedElement(0, c.width, data, true)), c.expected)
        << "width " << c.width;
  }
}

TEST(BitPacking, PackedValueRanges) {
  struct Case {
    ScalarType type;
    int min;
    int max;
  };
  const Case cases[] = {{ScalarType::int2, -2, 1},   {ScalarType::int4, -8, 7},
                        {ScalarType::int6, -32, 31}, {ScalarType::int8, -128, 127},
                        {ScalarType::uint1, 0, 1},   {ScalarType::uint2, 0, 3},
                        {ScalarType::uint3, 0, 7},   {ScalarType::uint4, 0, 15},
                        {ScalarType::uint6, 0, 63},  {ScalarType::uint8, 0, 255}};
  for (const Case &c : cases) {
    SCOPED_TRACE(TarselNumerics::name(c.type));
    EXPECT_EQ(packedMinValue(c.type), static_cast<uint8_t>(c.min));
    EXPECT_EQ(packedMaxValue(c.type), static_cast<uint8_t>(c.max));
  }
  for (ScalarType refused : {ScalarType::float4e2m1fn, ScalarType::int3, ScalarType::uint7,
                             ScalarType::int16, ScalarType::float32}) {
    const std::string expected =
        std::string(TarselNumerics::name(refused)) + " does not support bit packing.";
    EXPECT_EQ(errorText([&] { packedMinValue(refused); }), expected);
    EXPECT_EQ(errorText([&] { packedMaxValue(refused); }), expected);
  }
}

TEST(BitPacking, SubByteMaskCoversOnlyTypesBelowAByte) {
  EXPECT_EQ(subByteMask(ScalarType::uint1), 0x1);
  EXPECT_EQ(subByteMask(ScalarType::int3), 0x7);
  EXPECT_EQ(subByteMask(ScalarType::uint7), 0x7F);
  EXPECT_EQ(subByteMask(ScalarType::float4e2m1fn), 0xF);
  for (ScalarType refused : {ScalarType::uint8, ScalarType::int8, ScalarType::bool_,
                             ScalarType::float8e4m3fn, ScalarType::float32})
    EXPECT_THROW(subByteMask(refused), TarselError) << TarselNumerics::name(refused);
}

TEST(BitPacking, AccessOutsideTheBufferOrWithBadWidthIsRefused) {
  std::vector<std::byte> data(2, std::byte{0});
  EXPECT_THROW(loadPackedElement(0, 0, data, false), TarselError);
  EXPECT_THROW(loadPackedElement(0, 9, data, false), TarselError);
  EXPECT_THROW(loadPackedElement(-1, 4, data, false), TarselError);
  EXPECT_THROW(loadPackedElement(4, 4, data, false), TarselError);  // bits 16..19
  EXPECT_THROW(loadPackedElement(5, 3, data, false), TarselError);  // bits 15..17 straddle out
  EXPECT_NO_THROW(loadPackedElement(3, 4, data, false));            // bits 12..15
  EXPECT_THROW(loadPackedElement(INT64_MAX / 2, 4, data, false), TarselError); // overflow
  EXPECT_THROW(storePackedElement(1, 16, ScalarType::uint1, data), TarselError);
  EXPECT_THROW(storePackedElement(1, 0, ScalarType::uint8, data), TarselError);
  EXPECT_EQ(data, std::vector<std::byte>(2, std::byte{0}));
}

} // namespace
