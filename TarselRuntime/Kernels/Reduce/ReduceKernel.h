#pragma once
// The reduction kernels: "tarsel.reduce_sum", "tarsel.reduce_mean",
// "tarsel.reduce_max", "tarsel.reduce_min" and "tarsel.reduce_product",
// each also under its "tarsel.decomposable." name (same kernel, errors
// naming the plain op), and the logical reductions "tarsel.any" and
// "tarsel.all". Input 0 is reduced over the int32 axes of input 1 (empty:
// every dimension); output 0 keeps the rank, reduced dimensions becoming 1.
//
// Value phase, every refusal a KernelError (invalidParameters) of the
// plain op before anything is written: the counts (2 inputs, 1 output),
// the axes ("Axis values out of bounds for rank <r>.", "Duplicate axes are
// not allowed."), the scalar type ("Unsupported scalar type for <op>:
// <type>", with ". Only bool is supported." for any and all), then an
// output of another shape or scalar type than the input's reduction.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernels/Reduce/ReductionAxes.h"

#include <optional>
#include <span>
#include <string_view>

namespace TarselRuntime::Reduce {

std::optional<Callable> resolveReduceSumKernel(const Kernel::ResolutionContext &context);
std::optional<Callable> resolveReduceMeanKernel(const Kernel::ResolutionContext &context);
std::optional<Callable> resolveReduceMaxKernel(const Kernel::ResolutionContext &context);
std::optional<Callable> resolveReduceMinKernel(const Kernel::ResolutionContext &context);
std::optional<Callable> resolveReduceProductKernel(const Kernel::ResolutionContext &context);
std::optional<Callable> resolveAnyKernel(const Kernel::ResolutionContext &context);
std::optional<Callable> resolveAllKernel(const Kernel::ResolutionContext &context);

/// The value phase of every reduction, reporting errors as `kernelName`.
void reduceValue(std::string_view kernelName, ReductionKind kind, const Kernel::Inputs &inputs,
                 const Kernel::Outputs &outputs);

/// The value phase after the operands are read: checks the axes (already
/// normalised), the scalar type and the output, then reduces `input` into
/// `output`.
void reduceArray(std::string_view kernelName, ReductionKind kind, const NDArrayRawView &input,
                 std::span<const int64_t> axes, const NDArrayMutableRawView &output);

} // namespace TarselRuntime::Reduce
