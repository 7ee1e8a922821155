#pragma once
// An input of a kernel's value phase as a typed read view.

#include "TarselRuntime/Arrays/NDArrayTypedView.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Support/KernelError.h"

#include <cstdint>
#include <string_view>

namespace TarselRuntime::Layout {

/// Input `position` as a view of element type T: the same storage, byte
/// offset, shape, strides and interleave as its raw view. An input that is
/// not an array, or whose scalar type is not T's, is refused with a
/// KernelError (invalidParameters) naming `kernelName`.
template <class T>
NDArrayView<T> tensorView(const Kernel::Inputs &inputs, int64_t position, std::string_view kernelName) {
  return asKernelError(kernelName, [&] { return inputs.rawTensorView(position).template view<T>(kernelName); });
}

} // namespace TarselRuntime::Layout
