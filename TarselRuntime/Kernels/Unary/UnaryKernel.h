#pragma once
// The 22 elementwise unary math ops ("tarsel.abs" … "tarsel.tanh"), one
// kernel frame for all of them:
//
// - Resolution by exact op name; a type-inference symbol gets the op's type
//   inference, every other symbol kind its value inference. Both modes of
//   the kernel table get the same kernels.
// - Type inference: one input, an array value or array type; output 0
//   becomes an array type with the input's scalar type and shape, no
//   alignments, interleave 1 per dimension and the identity ordering. The
//   op's support for the scalar type is not checked here.
// - Value inference: one input and one output, then the op's scalar-type
//   dispatch on the input's scalar type (UnaryDispatch.h), whose loop writes
//   output element i from input element i (UnaryDriver.h).
//
// Every failure is a KernelError naming the op, thrown before the output is
// written: "Expected 1 input, but got <n>.", "Expected an NDArray input at
// index 0.", "Expected 1 output, but got <n>.", an unsupported scalar type,
// or a refusal of the loop (output scalar type or element count).

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernels/Unary/UnaryDispatch.h"

#include <optional>
#include <string_view>

namespace TarselRuntime::Unary {

/// The resolver of the built-in kernel table: the callable of one of the 22
/// op names, or none for every other name.
std::optional<Callable> resolveUnaryKernel(const Kernel::ResolutionContext &context);

/// Type inference of the op `name`.
void unaryTypeInference(std::string_view name, Kernel::InputTypes inputs, Kernel::OutputTypes outputs);

/// Value inference of the op `name` through its dispatch.
void unaryValueInference(std::string_view name, UnaryScalarTypeSwitch dispatch, Kernel::Inputs inputs,
                         Kernel::Outputs outputs);

/// The inferred output type of an input of this scalar type and shape.
NDArrayDescriptor unaryOutputDescriptor(ScalarType scalarType, std::vector<int64_t> shape);

} // namespace TarselRuntime::Unary
