#pragma once
// The scalar-type dispatch of each unary math op: a table of 35 loops
// indexed by the input's scalar type, generated from the op table. bool, the
// sub-byte integers, float8e8m0fn and float4e2m1fn have no loop in any op,
// and the twelve ops without a complex rule have none for the complex types;
// such a type is refused before anything is read, even for an empty array,
// with KernelError(op name, unsupportedType). Every other type runs its loop
// (UnaryLoops.h), whose errors pass through unchanged.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Unary/UnaryOpTable.h"

namespace TarselRuntime::Unary {

/// The dispatch of one op: input view, output view, the input's scalar type.
using UnaryScalarTypeSwitch = void (*)(const NDArrayRawView &input, const NDArrayMutableRawView &output,
                                       ScalarType scalarType);

/// The dispatch of `op`.
UnaryScalarTypeSwitch unaryScalarTypeSwitch(UnaryOp op) noexcept;

// dispatchAbs, dispatchAcos, ..., dispatchTanh.
#define TARSEL_UNARY_OP(op, Name, ...)                                                                            \
  void dispatch##Name(const NDArrayRawView &input, const NDArrayMutableRawView &output, ScalarType scalarType);
#include "TarselRuntime/Kernels/Unary/UnaryOps.def"

} // namespace TarselRuntime::Unary
