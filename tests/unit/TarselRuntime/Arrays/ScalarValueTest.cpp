// Reading a Scalar as an element of a scalar type.

#include "TarselRuntime/Arrays/ScalarValue.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

using namespace TarselRuntime;

namespace {

Scalar scalarOf(ScalarType type, std::vector<uint8_t> bytes) {
  std::vector<std::byte> raw(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    raw[i] = std::byte(bytes[i]);
  return Scalar(type, std::span<const std::byte>(raw));
}

TEST(ScalarValueTest, IntegersReadTheLowBitsOfTheirWidthAndBytesAreZeroExtended) {
  const Scalar ff = scalarOf(ScalarType::uint8, {0xFF});
  EXPECT_EQ(scalarValue<ScalarType::int8>(ff), -1);
  EXPECT_EQ(scalarValue<ScalarType::uint8>(ff), 255);
  EXPECT_EQ(scalarValue<ScalarType::bool_>(ff), 1);
  const Scalar ffff = scalarOf(ScalarType::uint16, {0xFF, 0xFF});
  EXPECT_EQ(scalarValue<ScalarType::int32>(ffff), 65535);
  EXPECT_EQ(scalarValue<ScalarType::int16>(ffff), -1);
  Scalar wide(ScalarType::int64, std::nullopt);
  wide.rawStorage = 0x8000000000000001ull;
  EXPECT_EQ(scalarValue<ScalarType::int64>(wide), INT64_MIN + 1);
  EXPECT_EQ(scalarValue<ScalarType::uint64>(wide), 0x8000000000000001ull);
  EXPECT_EQ(scalarValue<ScalarType::int8>(wide), 1);
}

TEST(ScalarValueTest, UnsignedValuesThatDoNotFitAreRefused) {
  Scalar big(ScalarType::uint32, std::nullopt);
  big.rawStorage = 256;
  EXPECT_THROW(scalarValue<ScalarType::uint8>(big), TarselError);
  EXPECT_EQ(scalarValue<ScalarType::uint16>(big), 256);
}

TEST(ScalarValueTest, FloatingTypesReadTheirBitPatternWithoutConversion) {
  const Scalar one = scalarOf(ScalarType::float32, {0x00, 0x00, 0x80, 0x3F});
  EXPECT_EQ(scalarValue<ScalarType::float32>(one), 1.0f);
  EXPECT_EQ(scalarValue<ScalarType::bool_>(one), 1);
  // The same bits read as float64 are a tiny subnormal, not 1.0.
  EXPECT_EQ(std::bit_cast<uint64_t>(scalarValue<ScalarType::float64>(one)), 0x3F800000ull);
  EXPECT_EQ(scalarValue<ScalarType::bfloat16>(one).bitPattern(), 0x0000);
  const Scalar half = scalarOf(ScalarType::float16, {0x00, 0xBC});
  EXPECT_EQ(float(scalarValue<ScalarType::float16>(half)), -1.0f);
  EXPECT_EQ(scalarValue<ScalarType::float8e4m3fn>(scalarOf(ScalarType::float8e4m3fn, {0x7F})).bitPattern(), 0x7F);
}

TEST(ScalarValueTest, AScalarWithoutBytesIsZeroForEveryType) {
  const Scalar none(ScalarType::float64, std::nullopt);
  EXPECT_EQ(scalarValue<ScalarType::bool_>(none), 0);
  EXPECT_EQ(scalarValue<ScalarType::int32>(none), 0);
  EXPECT_EQ(std::bit_cast<uint64_t>(scalarValue<ScalarType::float64>(none)), 0u);
  EXPECT_EQ(scalarValue<ScalarType::float8e5m2>(none).bitPattern(), 0);
}

} // namespace

namespace {

TEST(ScalarValueTest, IntegerValuesExtendByTheScalarsOwnType) {
  const struct {
    ScalarType type;
    uint64_t raw;
    std::optional<int64_t> expected;
  } cases[] = {
      {ScalarType::int32, 0xFFFFFFFFull, -1},
      {ScalarType::int8, 0x80, -128},
      {ScalarType::int4, 0xF, -1},
      {ScalarType::int64, 0xFFFFFFFFFFFFFFFEull, -2},
      {ScalarType::uint32, 0xFFFFFFFFull, 4294967295},
      {ScalarType::uint64, 0x8000000000000000ull, std::nullopt},
      {ScalarType::float32, 0x3F800000, std::nullopt},
      {ScalarType::bool_, 1, std::nullopt},
  };
  for (const auto &c : cases) {
    Scalar scalar(c.type, std::nullopt);
    scalar.rawStorage = c.raw;
    EXPECT_EQ(scalarIntegerValue(scalar), c.expected) << TarselNumerics::name(c.type);
  }
}

} // namespace
