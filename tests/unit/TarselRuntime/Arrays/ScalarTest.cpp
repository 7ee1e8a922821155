#include "TarselRuntime/Arrays/Scalar.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

using TarselRuntime::Scalar;
using TarselRuntime::ScalarType;
using TarselRuntime::TarselError;
using TarselRuntimeTests::bytes;

namespace {

Scalar scalarOf(ScalarType type, const std::vector<std::byte> &data) {
  return Scalar(type, std::span<const std::byte>(data));
}

template <class T> Scalar scalarFromValue(ScalarType type, T value) {
  std::byte raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  return Scalar(type, std::span<const std::byte>(raw));
}

std::string refusal(ScalarType type, const std::vector<std::byte> &data) {
  return TarselRuntimeTests::refusal([&] { scalarOf(type, data); });
}

TEST(Scalar, StoresTheElementBytesLeastSignificantFirst) {
  struct Case {
    ScalarType type;
    std::vector<std::byte> data;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {ScalarType::float32, bytes({0x00, 0x00, 0x80, 0x3F}), 0x3F800000u},
      {ScalarType::bool_, bytes({0x01}), 1},
      {ScalarType::int16, bytes({0xFF, 0xFF}), 0xFFFF}, // not sign-extended
      {ScalarType::int8, bytes({0x80}), 0x80},
      {ScalarType::uint4, bytes({0x0F}), 0x0F},
      {ScalarType::int64, bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88}),
       0x8807060504030201u},
      {ScalarType::cfloat32, bytes({0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}), 0xC00000003F800000u},
      {ScalarType::float64, bytes({}), 0},
  };
  for (const Case &c : cases) {
    Scalar scalar = scalarOf(c.type, c.data);
    EXPECT_EQ(scalar.scalarType, c.type);
    EXPECT_EQ(scalar.rawStorage, c.expected) << c.type;
  }
}

TEST(Scalar, AbsentBytesGiveZero) {
  for (ScalarType type : {ScalarType::bool_, ScalarType::float32, ScalarType::int128}) {
    Scalar scalar(type, std::nullopt);
    EXPECT_EQ(scalar.scalarType, type);
    EXPECT_EQ(scalar.rawStorage, 0u);
  }
}

TEST(Scalar, MatchesTheHostRepresentationOfTheValue) {
  EXPECT_EQ(scalarFromValue(ScalarType::float64, -2.5).rawStorage, 0xC004000000000000u);
  EXPECT_EQ(scalarFromValue(ScalarType::int32, std::int32_t(-2)).rawStorage, 0xFFFFFFFEu);
}

TEST(Scalar, RefusesMoreThanEightBytes) {
  const std::string message = "Can only store scalars containing up to 8 bytes.";
  EXPECT_EQ(refusal(ScalarType::cfloat64, std::vector<std::byte>(9)), message);
  EXPECT_EQ(refusal(ScalarType::cfloat64, std::vector<std::byte>(16)), message);
  EXPECT_EQ(refusal(ScalarType::int128, std::vector<std::byte>(16)), message);
}

TEST(Scalar, RefusesMoreBytesThanOneElementOfTheType) {
  EXPECT_EQ(refusal(ScalarType::int16, bytes({1, 2, 3, 4})),
            "Scalar of type int16 takes 2 bytes, got 4.");
  EXPECT_EQ(refusal(ScalarType::uint1, bytes({1, 0})),
            "Scalar of type uint1 takes 1 bytes, got 2.");
}

TEST(Scalar, EqualityComparesTypeAndBitsExactly) {
  struct Case {
    Scalar a, b;
    bool equal;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {scalarFromValue(ScalarType::int32, 1), scalarFromValue(ScalarType::uint32, 1u), false},
      {scalarFromValue(ScalarType::int32, 1), scalarFromValue(ScalarType::int32, 1), true},
      {scalarFromValue(ScalarType::int32, 1), scalarFromValue(ScalarType::int32, 2), false},
      {scalarFromValue(ScalarType::float64, nan), scalarFromValue(ScalarType::float64, nan), true},
      {scalarFromValue(ScalarType::float64, 0.0), scalarFromValue(ScalarType::float64, -0.0),
       false},
      {Scalar(ScalarType::float32, std::nullopt), scalarFromValue(ScalarType::float32, 0.0f),
       true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(c.a != c.b, !c.equal) << c.a << " vs " << c.b;
    if (c.equal) {
      EXPECT_EQ(std::hash<Scalar>()(c.a), std::hash<Scalar>()(c.b)) << c.a;
    }
  }
}

TEST(Scalar, HashDependsOnTypeAndBits) {
  std::hash<Scalar> hash;
  const Scalar signedOne = scalarFromValue(ScalarType::int32, 1);
  EXPECT_NE(hash(signedOne), hash(scalarFromValue(ScalarType::uint32, 1u)));
  EXPECT_NE(hash(signedOne), hash(scalarFromValue(ScalarType::int32, 2)));
  EXPECT_EQ(hash(signedOne), signedOne.hashValue());
}

TEST(Scalar, PrintsTypeAndRawStorage) {
  std::ostringstream out;
  out << scalarOf(ScalarType::float32, bytes({0x00, 0x00, 0x80, 0x3F})) << ' ' << 10;
  EXPECT_EQ(out.str(), "Scalar(float32, 0x3f800000) 10");
}

} // namespace
