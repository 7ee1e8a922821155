#include "TarselRuntime/Arrays/Scalar.h"

#include "TarselRuntime/Support/TarselError.h"

#include <ios>
#include <string>

namespace TarselRuntime {

Scalar::Scalar(ScalarType scalarType, std::optional<std::span<const std::byte>> bytes)
    : scalarType(scalarType), rawStorage(0) {
  if (!bytes)
    return;
  if (bytes->size() > maxByteCount)
    throw TarselError::invalidValue("Can only store scalars containing up to " +
                                    std::to_string(maxByteCount) + " bytes.");
  // Bytes past the element would make equal values compare unequal.
  const auto elementBytes = static_cast<std::size_t>(TarselNumerics::byteCount(scalarType));
  if (bytes->size() > elementBytes)
    throw TarselError::invalidValue("Scalar of type " +
                                    std::string(TarselNumerics::name(scalarType)) + " takes " +
                                    std::to_string(elementBytes) + " bytes, got " +
                                    std::to_string(bytes->size()) + ".");
  // Assembled arithmetically, so the first byte is the least significant one
  // whatever the host's byte order.
  for (std::size_t i = 0; i < bytes->size(); ++i)
    rawStorage |= static_cast<std::uint64_t>((*bytes)[i]) << (8 * i);
}

namespace {
// The finaliser of SplitMix64: every input bit affects every output bit.
std::uint64_t mix(std::uint64_t x) noexcept {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}
} // namespace

std::size_t Scalar::hashValue() const noexcept {
  std::uint64_t h = mix(0x9e3779b97f4a7c15ULL + static_cast<std::uint64_t>(scalarType));
  h = mix(h ^ rawStorage);
  return static_cast<std::size_t>(h);
}

std::ostream &operator<<(std::ostream &os, const Scalar &scalar) {
  const auto flags = os.flags();
  os << "Scalar(" << scalar.scalarType << ", 0x" << std::hex << scalar.rawStorage << ')';
  os.flags(flags);
  return os;
}

} // namespace TarselRuntime
