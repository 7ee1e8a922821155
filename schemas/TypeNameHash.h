#pragma once
// The identifier of a type in a program file: the 64-bit FNV-1a hash of the
// bytes of its serialized name (QUIB_FB_Type.nameHash). The writer stores it
// and the readers compare against it ("ComputeStream", "Context", ...), so
// both compute it here.

#include <cstdint>
#include <string_view>

namespace TarselSchemas {

inline constexpr std::uint64_t typeNameHashOffsetBasis = 0xCBF29CE484222325ull;
inline constexpr std::uint64_t typeNameHashPrime = 0x100000001B3ull;

constexpr std::uint64_t typeNameHash(std::string_view name) {
  std::uint64_t hash = typeNameHashOffsetBasis;
  for (char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= typeNameHashPrime; // modulo 2^64 by unsigned wrap-around
  }
  return hash;
}

} // namespace TarselSchemas
