#pragma once
// The element loops of the unary math ops, one per op and scalar type,
// generated from the op table (UnaryOps.def) in three families:
//
// - realUnaryLoop<Op, S> for float64, float32, float16, bfloat16,
//   float8e4m3fn and float8e5m2 (UnaryRealLoops.cpp);
// - integerUnaryLoop<Op, S> for the ten integer types of 8 to 128 bits
//   (UnaryIntegerLoops.cpp): compute, copy, or refuse a non-empty input;
// - complexUnaryLoop<Op, S> for cfloat16, cfloat32 and cfloat64, for the ten
//   ops with a complex rule (UnaryComplexLoops.cpp).
//
// Every loop takes the input and output views of one call, walks them as
// UnaryDriver.h says and throws KernelError naming the op; each family file
// instantiates its loops for every op and type it serves.

#include "TarselNumerics/CastRules.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Unary/UnaryOpTable.h"

#include <type_traits>

namespace TarselRuntime::Unary {

using TarselNumerics::ScalarType;

/// A loop of one op on one scalar type.
using UnaryLoop = void (*)(const NDArrayRawView &input, const NDArrayMutableRawView &output);

/// The C++ type a loop over scalar type S reads and writes.
template <ScalarType S>
using UnaryElement = std::conditional_t<
    S == ScalarType::int128, __int128,
    std::conditional_t<S == ScalarType::uint128, unsigned __int128, TarselNumerics::ScalarStorageType<S>>>;

/// The scalar types of each family.
constexpr bool isRealUnaryType(ScalarType s) {
  return s == ScalarType::float64 || s == ScalarType::float32 || s == ScalarType::float16 ||
         s == ScalarType::bfloat16 || s == ScalarType::float8e4m3fn || s == ScalarType::float8e5m2;
}
constexpr bool isIntegerUnaryType(ScalarType s) {
  return (s >= ScalarType::int8 && s <= ScalarType::int128) || (s >= ScalarType::uint8 && s <= ScalarType::uint128);
}

template <UnaryOp Op, ScalarType S>
void realUnaryLoop(const NDArrayRawView &input, const NDArrayMutableRawView &output);
template <UnaryOp Op, ScalarType S>
void integerUnaryLoop(const NDArrayRawView &input, const NDArrayMutableRawView &output);
template <UnaryOp Op, ScalarType S>
void complexUnaryLoop(const NDArrayRawView &input, const NDArrayMutableRawView &output);

} // namespace TarselRuntime::Unary
