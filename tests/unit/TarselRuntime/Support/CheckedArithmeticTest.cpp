#include "TarselRuntime/Support/CheckedArithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using TarselRuntime::packedByteCount;
using TarselRuntime::TarselError;

TEST(CheckedArithmetic, PackedByteCountsOverflowOnlyWhenTheBytesDoNotFit) {
  struct Case {
    int64_t elements;
    int64_t bitCount;
    std::optional<int64_t> bytes; // none: overflow
  };
  const int64_t max = INT64_MAX;
  const Case cases[] = {
      {0, 32, 0},
      {3, 4, 2},
      {9, 1, 2},
      {7, 8, 7},
      // 2^60 four-byte elements: 2^62 bytes, although 2^65 bits.
      {int64_t{1} << 60, 32, int64_t{1} << 62},
      {max / 8, 64, (max / 8) * 8},
      {max / 8 + 1, 64, std::nullopt},
      {int64_t{1} << 61, 128, std::nullopt},
      {max / 4 + 1, 4, std::nullopt},
      {max / 4, 4, 1152921504606846976},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.elements) + " x " + std::to_string(c.bitCount));
    if (c.bytes) {
      EXPECT_EQ(packedByteCount(c.elements, c.bitCount), *c.bytes);
    } else {
      try {
        packedByteCount(c.elements, c.bitCount);
        ADD_FAILURE() << "no overflow";
      } catch (const TarselError &error) {
        EXPECT_STREQ(error.what(), "Array size computation overflows 64-bit integers.");
      }
    }
  }
}

TEST(CheckedArithmetic, OutOfMemoryErrorsNameTheSize) {
  const TarselError error = TarselError::outOfMemory(int64_t{1} << 40, "a pixel buffer");
  EXPECT_EQ(error.kind(), TarselError::Kind::outOfMemory);
  EXPECT_EQ(error.message(), "Cannot allocate 1099511627776 bytes for a pixel buffer.");
  EXPECT_EQ(error.failureReason(), "Out of memory");
}

} // namespace
