#pragma once
// The scalar-type enumeration shared by the runtime, the older engine and the
// compile-time kernels, with its per-case constants and the conversions from
// the stored identifiers. All constants come from ScalarTypes.def.

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace TarselNumerics {

enum class ScalarType : uint8_t {
#define TARSEL_SCALAR_TYPE(c, name, bits, bytes, mlir, sid, tag, storage) c,
#include "TarselNumerics/ScalarTypes.def"
};

inline constexpr std::size_t scalarTypeCount = 0
#define TARSEL_SCALAR_TYPE(c, name, bits, bytes, mlir, sid, tag, storage) +1
#include "TarselNumerics/ScalarTypes.def"
    ;
static_assert(scalarTypeCount == 35);

namespace detail {
struct ScalarTypeRow {
  std::string_view name;
  int bitCount;
  int byteCount;
  std::string_view mlirName;
  uint32_t serializedId;
  uint16_t programTag;
};
inline constexpr std::array<ScalarTypeRow, scalarTypeCount> scalarTypeRows{{
#define TARSEL_SCALAR_TYPE(c, name, bits, bytes, mlir, sid, tag, storage)      \
  {name, bits, bytes, mlir, sid, tag},
#include "TarselNumerics/ScalarTypes.def"
}};
constexpr const ScalarTypeRow &row(ScalarType t) {
  return scalarTypeRows[static_cast<std::size_t>(t)];
}
} // namespace detail

/// The 35 cases in declaration order.
inline constexpr std::array<ScalarType, scalarTypeCount> allScalarTypes = [] {
  std::array<ScalarType, scalarTypeCount> all{};
  for (std::size_t i = 0; i < scalarTypeCount; ++i)
    all[i] = static_cast<ScalarType>(i);
  return all;
}();

/// Packed width of one element in bits.
constexpr int bitCount(ScalarType t) { return detail::row(t).bitCount; }
/// Memory size of one unpacked element in bytes.
constexpr int byteCount(ScalarType t) { return detail::row(t).byteCount; }
/// The MLIR element-type name ("f32", "si4", ...).
constexpr std::string_view mlirName(ScalarType t) { return detail::row(t).mlirName; }
/// The case name used in messages ("float32", "bool", ...).
constexpr std::string_view name(ScalarType t) { return detail::row(t).name; }
/// The identifier stored in tensor files and exchanged with the older engine.
constexpr uint32_t serializedId(ScalarType t) { return detail::row(t).serializedId; }

/// The case with the given serialized identifier, if any.
constexpr std::optional<ScalarType> scalarTypeFromSerializedId(uint32_t id) {
  for (ScalarType t : allScalarTypes)
    if (serializedId(t) == id)
      return t;
  return std::nullopt;
}

/// Elements narrower than a byte are stored packed.
constexpr bool isSubByte(ScalarType t) { return bitCount(t) < 8; }

constexpr bool isComplex(ScalarType t) {
  return t == ScalarType::cfloat16 || t == ScalarType::cfloat32 || t == ScalarType::cfloat64;
}
constexpr bool isSignedInteger(ScalarType t) {
  return t >= ScalarType::int2 && t <= ScalarType::int128;
}
constexpr bool isUnsignedInteger(ScalarType t) {
  return t >= ScalarType::uint1 && t <= ScalarType::uint128;
}
constexpr bool isInteger(ScalarType t) { return isSignedInteger(t) || isUnsignedInteger(t); }
/// Real floating-point types, narrow and IEEE.
constexpr bool isFloatingPoint(ScalarType t) {
  return t >= ScalarType::float8e5m2 && t <= ScalarType::bfloat16;
}
/// The 128-bit integers have no element type of their own in typed views.
constexpr bool hasElementType(ScalarType t) {
  return t != ScalarType::int128 && t != ScalarType::uint128;
}

/// The component type of a complex case.
inline ScalarType wrappedType(ScalarType t) {
  switch (t) {
  case ScalarType::cfloat16: return ScalarType::float16;
  case ScalarType::cfloat32: return ScalarType::float32;
  case ScalarType::cfloat64: return ScalarType::float64;
  default:
    throw std::invalid_argument("Not a complex type: " + std::string(name(t)));
  }
}

/// The complex case whose components are the given real float case.
inline ScalarType complexType(ScalarType t) {
  switch (t) {
  case ScalarType::float16: return ScalarType::cfloat16;
  case ScalarType::float32: return ScalarType::cfloat32;
  case ScalarType::float64: return ScalarType::cfloat64;
  default:
    throw std::invalid_argument("Cannot be wrapped into a complex type: " +
                                std::string(name(t)));
  }
}

inline std::ostream &operator<<(std::ostream &os, ScalarType t) { return os << name(t); }

/// Scalar tags as program files and the compile-time kernels store them.
namespace ScalarTypeAttr {
enum class ScalarTag : uint16_t {
  bool_ = 0x10,
  int2 = 0x11, int3, int4, int5, int6, int7, int8, int16, int32, int64, int128,
  uint1 = 0x20, uint2, uint3, uint4, uint5, uint6, uint7, uint8, uint16, uint32, uint64, uint128,
  f4e2m1fn = 0x40, f8e4m3fn = 0x41, f8e5m2 = 0x42, f8e8m0fn = 0x43,
  f16 = 0x44, f32 = 0x45, f64 = 0x46,
  bf16 = 0x50,
  cf16 = 0x60, cf32 = 0x61, cf64 = 0x62,
  unknown = 0xFFFF,
};

/// The tag of a raw stored number; numbers outside the table have none.
constexpr std::optional<ScalarTag> scalarTagFromRaw(uint16_t raw) {
  if (raw == 0xFFFF)
    return ScalarTag::unknown;
  for (ScalarType t : allScalarTypes)
    if (detail::row(t).programTag == raw)
      return static_cast<ScalarTag>(raw);
  return std::nullopt;
}
} // namespace ScalarTypeAttr

/// The scalar type of a program tag; `unknown` has none.
constexpr std::optional<ScalarType> scalarTypeFromTag(ScalarTypeAttr::ScalarTag tag) {
  for (ScalarType t : allScalarTypes)
    if (detail::row(t).programTag == static_cast<uint16_t>(tag))
      return t;
  return std::nullopt;
}

/// The program tag of a scalar type.
constexpr ScalarTypeAttr::ScalarTag scalarTag(ScalarType t) {
  return static_cast<ScalarTypeAttr::ScalarTag>(detail::row(t).programTag);
}

} // namespace TarselNumerics
