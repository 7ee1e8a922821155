// Every stored pattern of every source type of 16 bits or fewer, cast into
// every supported destination through the kernel, against the independent
// model of CastReference.h.

#include "tests/unit/TarselKernels/Cast/CastReference.h"
#include "tests/unit/TarselKernels/Cast/CastTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace CastTests;
using CastReference::decodeElement;
using CastReference::decodeReal;
using CastReference::expectedElement;

/// Every pattern of a narrow source type, element i holding pattern i (bool:
/// the two canonical bytes).
int64_t patternCount(ScalarType t) {
  return t == ScalarType::bool_ ? 2 : int64_t(1) << TarselNumerics::bitCount(t);
}

std::vector<std::byte> allPatterns(ScalarType t) {
  const int64_t count = patternCount(t);
  std::vector<std::byte> bytes(denseBytes(t, count));
  for (int64_t i = 0; i < count; ++i)
    CastReference::storeBits(t, bytes.data(), i, uint64_t(i));
  return bytes;
}

/// The first few mismatches of one source type against every destination.
std::string mismatches(ScalarType source, Mode mode) {
  std::ostringstream report;
  int reported = 0;
  const int64_t count = patternCount(source);
  const std::vector<std::byte> patterns = allPatterns(source);
  for (ScalarType destination : supportedTypes()) {
    const std::vector<std::byte> out = castDense(source, patterns, count, destination, mode);
    for (int64_t i = 0; i < count && reported < 8; ++i) {
      // The cast decodes every 8-bit-float NaN as the positive NaN.
      const CastReference::Number x = decodeReal(source, uint64_t(i), false);
      const CastReference::Element expected = expectedElement(source, x, destination);
      const CastReference::Element actual = decodeElement(destination, out.data(), i);
      if (!(actual == expected)) {
        report << TarselNumerics::name(source) << " pattern 0x" << std::hex << i << std::dec << " -> "
               << TarselNumerics::name(destination) << ": got " << actual << ", expected " << expected << "\n";
        ++reported;
      }
    }
  }
  return report.str();
}

class CastExhaustiveTest : public ::testing::TestWithParam<ScalarType> {};

TEST_P(CastExhaustiveTest, EveryPatternMatchesTheModelInBothModes) {
  EXPECT_EQ(mismatches(GetParam(), Mode::reference), "");
  EXPECT_EQ(mismatches(GetParam(), Mode::fast), "");
}

INSTANTIATE_TEST_SUITE_P(NarrowSources, CastExhaustiveTest,
                         ::testing::Values(ScalarType::bool_, ScalarType::int2, ScalarType::int4, ScalarType::uint2,
                                           ScalarType::uint4, ScalarType::int8, ScalarType::uint8, ScalarType::int16,
                                           ScalarType::uint16, ScalarType::float8e5m2, ScalarType::float8e4m3fn,
                                           ScalarType::float8e8m0fn, ScalarType::float4e2m1fn, ScalarType::float16,
                                           ScalarType::bfloat16),
                         [](const ::testing::TestParamInfo<ScalarType> &info) {
                           return std::string(TarselNumerics::name(info.param));
                         });

} // namespace
