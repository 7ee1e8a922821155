#include "TarselNumerics/ScalarType.h"

#include <gtest/gtest.h>

#include <set>

using namespace TarselNumerics;

namespace {

TEST(ScalarType, SerializedIdsAreUniqueAndRoundTrip) {
  std::set<uint32_t> seen;
  for (ScalarType t : allScalarTypes) {
    EXPECT_TRUE(seen.insert(serializedId(t)).second) << name(t);
    EXPECT_EQ(scalarTypeFromSerializedId(serializedId(t)), t) << name(t);
  }
}

TEST(ScalarType, SerializedIdLookup) {
  struct Case {
    uint32_t id;
    std::optional<ScalarType> expected;
  } cases[] = {
      {0, ScalarType::bool_},
      {26, ScalarType::float16},
      {33, ScalarType::float4e2m1fn},
      {34, ScalarType::float8e8m0fn},
      {35, std::nullopt},
      {1000, std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(scalarTypeFromSerializedId(c.id), c.expected) << c.id;
}

TEST(ScalarType, TableConstants) {
  EXPECT_EQ(allScalarTypes.size(), 35u);
  EXPECT_EQ(allScalarTypes.front(), ScalarType::bool_);
  EXPECT_EQ(allScalarTypes.back(), ScalarType::cfloat64);
  EXPECT_EQ(bitCount(ScalarType::bool_), 8);
  EXPECT_EQ(name(ScalarType::bool_), "bool");
  EXPECT_EQ(mlirName(ScalarType::bool_), "i1");
  EXPECT_EQ(bitCount(ScalarType::uint1), 1);
  EXPECT_EQ(byteCount(ScalarType::uint1), 1);
  EXPECT_EQ(bitCount(ScalarType::cfloat64), 128);
  EXPECT_EQ(byteCount(ScalarType::cfloat64), 16);
  EXPECT_EQ(bitCount(ScalarType::cfloat16), 32);
  EXPECT_EQ(mlirName(ScalarType::uint128), "ui128");
  EXPECT_EQ(mlirName(ScalarType::int128), "si128");
  EXPECT_FALSE(hasElementType(ScalarType::int128));
  EXPECT_FALSE(hasElementType(ScalarType::uint128));
  EXPECT_TRUE(hasElementType(ScalarType::int64));
  // Byte counts always hold the packed bits.
  for (ScalarType t : allScalarTypes)
    EXPECT_GE(byteCount(t) * 8, bitCount(t)) << name(t);
}

TEST(ScalarType, ComplexWrapping) {
  EXPECT_EQ(wrappedType(ScalarType::cfloat16), ScalarType::float16);
  EXPECT_EQ(wrappedType(ScalarType::cfloat64), ScalarType::float64);
  EXPECT_EQ(complexType(ScalarType::float32), ScalarType::cfloat32);
  for (ScalarType t : {ScalarType::float16, ScalarType::float32, ScalarType::float64})
    EXPECT_EQ(wrappedType(complexType(t)), t);
  try {
    wrappedType(ScalarType::int8);
    FAIL();
  } catch (const std::invalid_argument &e) {
    EXPECT_STREQ(e.what(), "Not a complex type: int8");
  }
  try {
    complexType(ScalarType::bfloat16);
    FAIL();
  } catch (const std::invalid_argument &e) {
    EXPECT_STREQ(e.what(), "Cannot be wrapped into a complex type: bfloat16");
  }
}

TEST(ScalarType, ProgramTags) {
  using ScalarTypeAttr::ScalarTag;
  using ScalarTypeAttr::scalarTagFromRaw;
  EXPECT_EQ(scalarTypeFromTag(*scalarTagFromRaw(0x42)), ScalarType::float8e5m2);
  EXPECT_EQ(scalarTypeFromTag(*scalarTagFromRaw(0x40)), ScalarType::float4e2m1fn);
  EXPECT_EQ(scalarTypeFromTag(*scalarTagFromRaw(0x10)), ScalarType::bool_);
  EXPECT_EQ(scalarTagFromRaw(0xFFFF), ScalarTag::unknown);
  EXPECT_EQ(scalarTypeFromTag(ScalarTag::unknown), std::nullopt);
  for (uint16_t raw : {0x00, 0x0F, 0x1C, 0x1F, 0x2C, 0x3F, 0x47, 0x4F, 0x51, 0x5F, 0x63})
    EXPECT_EQ(scalarTagFromRaw(raw), std::nullopt) << raw;
  // Every type's tag reads back as that type.
  for (ScalarType t : allScalarTypes)
    EXPECT_EQ(scalarTypeFromTag(*scalarTagFromRaw(static_cast<uint16_t>(scalarTag(t)))), t);
}

} // namespace
