#include "TarselRuntime/Arrays/NDArrayTypedView.h"

#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/TarselError.h"

#include <string>

namespace TarselRuntime {

std::string_view elementTypeName(ElementTypeID id) {
  switch (id) {
  case ElementTypeID::Bool: return "Bool";
  case ElementTypeID::UInt8: return "UInt8";
  case ElementTypeID::Int8: return "Int8";
  case ElementTypeID::Int16: return "Int16";
  case ElementTypeID::UInt16: return "UInt16";
  case ElementTypeID::Int32: return "Int32";
  case ElementTypeID::UInt32: return "UInt32";
  case ElementTypeID::Int64: return "Int64";
  case ElementTypeID::Int: return "Int";
  case ElementTypeID::UInt64: return "UInt64";
  case ElementTypeID::Float16: return "Float16";
  case ElementTypeID::BFloat16: return "BFloat16";
  case ElementTypeID::Float: return "Float";
  case ElementTypeID::Double: return "Double";
  case ElementTypeID::Float8E5M2: return "Float8<E5M2Spec>";
  case ElementTypeID::Float8E4M3FN: return "Float8<E4M3FNSpec>";
  case ElementTypeID::Float8E8M0FN: return "Float8<E8M0FNSpec>";
  case ElementTypeID::Float4E2M1FN: return "Float4<E2M1FNSpec>";
  case ElementTypeID::ComplexFloat16: return "Complex<Float16>";
  case ElementTypeID::ComplexFloat: return "Complex<Float>";
  case ElementTypeID::ComplexDouble: return "Complex<Double>";
  case ElementTypeID::Int128: return "Int128";
  case ElementTypeID::UInt128: return "UInt128";
  }
  return "Unknown";
}

std::optional<ElementTypeID> elementType(ScalarType scalarType) {
  using S = ScalarType;
  switch (scalarType) {
  case S::bool_:
  case S::uint1: case S::uint2: case S::uint3: case S::uint4:
  case S::uint5: case S::uint6: case S::uint7: case S::uint8:
    return ElementTypeID::UInt8;
  case S::int2: case S::int3: case S::int4: case S::int5:
  case S::int6: case S::int7: case S::int8:
    return ElementTypeID::Int8;
  case S::int16: return ElementTypeID::Int16;
  case S::int32: return ElementTypeID::Int32;
  case S::int64: return ElementTypeID::Int64;
  case S::uint16: return ElementTypeID::UInt16;
  case S::uint32: return ElementTypeID::UInt32;
  case S::uint64: return ElementTypeID::UInt64;
  case S::int128: case S::uint128: return std::nullopt;
  case S::float8e5m2: return ElementTypeID::Float8E5M2;
  case S::float8e4m3fn: return ElementTypeID::Float8E4M3FN;
  case S::float8e8m0fn: return ElementTypeID::Float8E8M0FN;
  case S::float4e2m1fn: return ElementTypeID::Float4E2M1FN;
  case S::float16: return ElementTypeID::Float16;
  case S::float32: return ElementTypeID::Float;
  case S::float64: return ElementTypeID::Double;
  case S::bfloat16: return ElementTypeID::BFloat16;
  case S::cfloat16: return ElementTypeID::ComplexFloat16;
  case S::cfloat32: return ElementTypeID::ComplexFloat;
  case S::cfloat64: return ElementTypeID::ComplexDouble;
  }
  return std::nullopt;
}

namespace {
bool isWideSignedInteger(ElementTypeID id) {
  return id == ElementTypeID::Int32 || id == ElementTypeID::Int64 || id == ElementTypeID::Int;
}
} // namespace

bool scalarTypeMatches(ScalarType scalarType, ElementTypeID id, std::size_t elementSize) {
  std::optional<ElementTypeID> expected = elementType(scalarType);
  if (!expected)
    return false;
  if (*expected == id)
    return true;
  if (isWideSignedInteger(*expected) && isWideSignedInteger(id))
    return static_cast<int>(elementSize) == TarselNumerics::byteCount(scalarType);
  return scalarType == ScalarType::bool_ && id == ElementTypeID::Bool;
}

namespace {

/// The refusal text of a mismatch; none when the types match.
std::optional<std::string> elementTypeMismatch(ScalarType scalarType, ElementTypeID id,
                                               std::size_t elementSize) {
  if (scalarTypeMatches(scalarType, id, elementSize))
    return std::nullopt;
  // int128 and uint128 have no element type; their own name stands in.
  std::optional<ElementTypeID> expected = elementType(scalarType);
  std::string message = "Type ";
  message += elementTypeName(id);
  message += " does not match scalar type ";
  message += expected ? elementTypeName(*expected) : TarselNumerics::name(scalarType);
  return message;
}

constexpr const char *nonTrivialInterleave =
    "Raw view must have trivial interleave to be converted to typed view";

} // namespace

void checkElementTypeMatches(ScalarType scalarType, ElementTypeID id, std::size_t elementSize) {
  if (std::optional<std::string> message = elementTypeMismatch(scalarType, id, elementSize))
    throw TarselError::invalidValue(std::move(*message));
}

void checkElementTypeMatches(std::string_view kernelName, ScalarType scalarType, ElementTypeID id,
                             std::size_t elementSize) {
  if (std::optional<std::string> message = elementTypeMismatch(scalarType, id, elementSize))
    throw KernelError::invalidParameters(std::string(kernelName), std::move(*message));
}

void checkTypedViewInterleave(const NDArrayUnownedView &view) {
  if (!view.hasTrivialInterleave())
    throw TarselError::invalidValue(nonTrivialInterleave);
}

void checkTypedViewInterleave(std::string_view kernelName, const NDArrayUnownedView &view) {
  if (!view.hasTrivialInterleave())
    throw KernelError::invalidParameters(std::string(kernelName), nonTrivialInterleave);
}

} // namespace TarselRuntime
