#pragma once
// The scalar loops of the batched matrix product per type group, each
// compiled in its own translation unit; null for a type outside the group.

#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Kernels/Matmul/MatmulProblem.h"

namespace TarselRuntime::Matmul {

/// int8 … int64 and uint8 … uint64 (wrapping).
MatmulLoop scalarIntegerLoop(TarselNumerics::ScalarType type);
/// float16, float32, float64, bfloat16, float8e5m2 and float8e4m3fn.
MatmulLoop scalarFloatLoop(TarselNumerics::ScalarType type);
/// cfloat16, cfloat32 and cfloat64.
MatmulLoop scalarComplexLoop(TarselNumerics::ScalarType type);

} // namespace TarselRuntime::Matmul
