#pragma once
// The per-(op, scalar type) loops of the broadcast-driver binary family,
// looked up by type group. Each group's loops are instantiated in a
// translation unit of their own (BroadcastBinaryIntegerLoops.cpp, ...), so
// no single file compiles every instance.

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/BinaryRules.h"
#include "TarselNumerics/Complex.h"
#include "TarselNumerics/Float8.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Support/ScalarType.h"

#include <string_view>

namespace TarselRuntime::BroadcastBinary {

using TarselNumerics::BinaryOp;

// Element type names of BroadcastBinaryPairs.def.
using BFloat16 = TarselNumerics::BFloat16;
using Float8E4M3FN = TarselNumerics::Float8<TarselNumerics::E4M3FNSpec>;
using Float8E5M2 = TarselNumerics::Float8<TarselNumerics::E5M2Spec>;
using ComplexFloat16 = TarselNumerics::Complex<_Float16>;
using ComplexFloat = TarselNumerics::Complex<float>;
using ComplexDouble = TarselNumerics::Complex<double>;

/// One (op, scalar type) loop: output = op(first, second) with both inputs
/// stretched to the output's shape. Refusals (KernelError naming
/// `kernelName`) all come before the first write.
using BinaryLoop = void (*)(std::string_view kernelName, const NDArrayRawView &first,
                            const NDArrayRawView &second, const NDArrayMutableRawView &output);

/// The loop of `op` for a first input of `scalarType` in one type group;
/// null when the group has none for it.
BinaryLoop integerBinaryLoop(BinaryOp op, ScalarType scalarType);
/// The 32- and 64-bit part of integerBinaryLoop.
BinaryLoop wideIntegerBinaryLoop(BinaryOp op, ScalarType scalarType);
BinaryLoop complexBinaryLoop(BinaryOp op, ScalarType scalarType);
/// float32 and float64, then halfBinaryLoop and float8BinaryLoop.
BinaryLoop floatingBinaryLoop(BinaryOp op, ScalarType scalarType);
/// float16 and bfloat16.
BinaryLoop halfBinaryLoop(BinaryOp op, ScalarType scalarType);
/// float8e4m3fn and float8e5m2.
BinaryLoop float8BinaryLoop(BinaryOp op, ScalarType scalarType);

} // namespace TarselRuntime::BroadcastBinary
