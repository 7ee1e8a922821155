#pragma once
// Reading the small integer arrays that programs pass to kernels as
// parameters (axes, permutations, slice bounds, sizes, target shapes), and
// the operand checks and refusal texts the array kernels share.
//
// A parameter array of any rank is read as the flat sequence of its
// elements in row-major order, through its strides and interleave, so a
// sliced or transposed parameter reads the values it shows.

#include "TarselRuntime/Arrays/NDArrayRawView.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TarselRuntime {

/// "Expected <role> at index <i> to have scalar type <expected>, but it has
/// scalar type <actual>." (role "input" or "output").
std::string scalarTypeMismatchMessage(std::string_view role, int64_t index, ScalarType expected, ScalarType actual);

/// "Expected <role> at index <i> to have shape <expected>, but it has shape
/// <actual>." with bracketed lists.
std::string shapeMismatchMessage(std::string_view role, int64_t index, std::span<const int64_t> expected,
                                 std::span<const int64_t> actual);

/// Refuses a parameter (input `index`) whose scalar type is not `expected`
/// with the scalar-type mismatch message.
void requireParameterType(std::string_view kernelName, int64_t index, const NDArrayRawView &parameter,
                          ScalarType expected);

/// The first `count` elements (all of them when none) of an int32
/// (sign-extended) or uint32 (zero-extended) parameter, widened to signed
/// 64-bit integers. The caller has checked the scalar type; `count` is at
/// most the element count.
std::vector<int64_t> readParameterEntries(std::string_view kernelName, const NDArrayRawView &parameter,
                                          std::optional<int64_t> count = std::nullopt);

/// Refuses an output (index 0) whose shape is not `shape` (shape message)
/// or whose scalar type is not `scalarType` (scalar-type message), in this
/// order, so a kernel never writes past or beside what its output holds.
void requireOutput(std::string_view kernelName, const NDArrayMutableRawView &output, ScalarType scalarType,
                   std::span<const int64_t> shape);

} // namespace TarselRuntime
