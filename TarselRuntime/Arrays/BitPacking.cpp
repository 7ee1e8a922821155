#include "TarselRuntime/Arrays/BitPacking.h"

#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/TarselError.h"

#include <optional>
#include <string>

namespace TarselRuntime {

using TarselNumerics::ScalarType;

namespace {

struct PackedRange {
  int8_t min;
  uint8_t max;
};

std::optional<PackedRange> packedRange(ScalarType t) {
  switch (t) {
  case ScalarType::int2: return PackedRange{-2, 1};
  case ScalarType::int4: return PackedRange{-8, 7};
  case ScalarType::int6: return PackedRange{-32, 31};
  case ScalarType::int8: return PackedRange{-128, 127};
  case ScalarType::uint1: return PackedRange{0, 1};
  case ScalarType::uint2: return PackedRange{0, 3};
  case ScalarType::uint3: return PackedRange{0, 7};
  case ScalarType::uint4: return PackedRange{0, 15};
  case ScalarType::uint6: return PackedRange{0, 63};
  case ScalarType::uint8: return PackedRange{0, 255};
  default: return std::nullopt;
  }
}

PackedRange requirePackedRange(ScalarType t) {
  std::optional<PackedRange> range = packedRange(t);
  if (!range)
    throw TarselError::invalidValue(std::string(TarselNumerics::name(t)) +
                                    " does not support bit packing.");
  return *range;
}

/// The byte range [byte, byte + 1 or 2) that element `index` touches must
/// lie inside a buffer of `size` bytes.
void checkPackedAccess(int64_t index, int bitWidth, std::size_t size) {
  if (bitWidth < 1 || bitWidth > 8)
    throw TarselError::invalidValue("Packed element width " + std::to_string(bitWidth) +
                                    " is outside 1 ... 8.");
  if (index < 0)
    throw TarselError::invalidValue("Packed element index " + std::to_string(index) +
                                    " is negative.");
  const int64_t p = checkedMul(index, bitWidth);
  const int64_t lastByte = (p + bitWidth - 1) / 8;
  if (static_cast<uint64_t>(lastByte) >= size)
    throw TarselError::invalidValue("Packed element " + std::to_string(index) + " of width " +
                                    std::to_string(bitWidth) + " lies outside a buffer of " +
                                    std::to_string(size) + " bytes.");
}

} // namespace

uint8_t packedMinValue(ScalarType scalarType) {
  return static_cast<uint8_t>(requirePackedRange(scalarType).min);
}

uint8_t packedMaxValue(ScalarType scalarType) { return requirePackedRange(scalarType).max; }

uint8_t subByteMask(ScalarType scalarType) {
  const int w = TarselNumerics::bitCount(scalarType);
  const bool packable = (scalarType >= ScalarType::int2 && scalarType <= ScalarType::int7) ||
                        (scalarType >= ScalarType::uint1 && scalarType <= ScalarType::uint7) ||
                        scalarType == ScalarType::float4e2m1fn;
  if (!packable)
    throw TarselError::invalidValue(std::string(TarselNumerics::name(scalarType)) +
                                    " is not stored packed below a byte.");
  return static_cast<uint8_t>((1u << w) - 1u);
}

uint8_t loadPackedElement(int64_t index, int bitWidth, std::span<const std::byte> data,
                          bool isSigned) {
  checkPackedAccess(index, bitWidth, data.size());
  return detail::loadPackedElementUnchecked(data.data(), index, bitWidth, isSigned);
}

void storePackedElement(uint8_t value, int64_t index, ScalarType scalarType,
                        std::span<std::byte> data) {
  subByteMask(scalarType);
  const int w = TarselNumerics::bitCount(scalarType);
  checkPackedAccess(index, w, data.size());
  detail::storePackedElementUnchecked(data.data(), index, w, value);
}

} // namespace TarselRuntime
