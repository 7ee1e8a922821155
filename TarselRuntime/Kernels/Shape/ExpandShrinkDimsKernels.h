#pragma once
// The dimension kernels "tarsel.expand_dims", which inserts dimensions of
// extent 1 at the given axes, and "tarsel.shrink_dims", which removes
// dimensions of extent 1. Type inference computes the output shape from an
// int32 axes array (input 1, known as a value); a negative axis counts from
// the end (of the output for expand_dims, of the input for shrink_dims).
// The value phase copies the elements with copyReshapedBytes and never
// reads the axes. Failures are KernelErrors (invalidParameters).

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TarselRuntime::Shape {

inline constexpr const char *expandDimsKernelName = "tarsel.expand_dims";
inline constexpr const char *shrinkDimsKernelName = "tarsel.shrink_dims";
/// The kernel name of the axes checks, shared by both kernels.
inline constexpr const char *axesKernelName = "expand/shrink_dims";

/// The resolvers of the built-in kernel table, for "tarsel.expand_dims" and
/// "tarsel.shrink_dims" exactly.
std::optional<Callable> resolveExpandDimsKernel(const Kernel::ResolutionContext &context);
std::optional<Callable> resolveShrinkDimsKernel(const Kernel::ResolutionContext &context);

void expandDimsTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                             const Kernel::ExecutionContext &context);
void shrinkDimsTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                             const Kernel::ExecutionContext &context);
void expandDimsValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);
void shrinkDimsValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// The axes list: one axis for a rank-0 array, else as many as dimension 0
/// holds, read as consecutive int32 values from the first element (the
/// array's strides are not used). Refuses, under "expand/shrink_dims", any
/// other scalar type ("Expected axes to be int32, got <type>.") and axes
/// that do not all lie in the array's storage.
std::vector<int64_t> readAxes(const NDArrayRawView &axes);

/// The input shape with a dimension of extent 1 inserted at each axis of
/// the output (of rank: input rank + axis count). Refuses, under
/// "tarsel.expand_dims", an axis outside the output rank ("Axis <a> out of
/// range for output rank <R>.", the axis after adding R to a negative one)
/// and a repeated axis that would insert past the end of the shape built so
/// far.
std::vector<int64_t> expandDimsShape(std::span<const int64_t> shape, std::span<const int64_t> axes);

/// The input shape without the dimensions at the axes, each of which must
/// lie in the input rank ("Axis <a> out of range for input rank <r>.") and
/// have extent 1 ("Can only shrink dims with size 1, but dim <a> has size
/// <s>."), and appear once. Refused under "tarsel.shrink_dims".
std::vector<int64_t> shrinkDimsShape(std::span<const int64_t> shape, std::span<const int64_t> axes);

} // namespace TarselRuntime::Shape
