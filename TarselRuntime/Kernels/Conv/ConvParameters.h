#pragma once
// Readers of the small integer parameter arrays of the convolutions
// (strides, dilations, padding, group count): int32 elements are
// sign-extended and uint32 elements zero-extended to 64 bits. Every
// refusal is a KernelError (invalidParameters) of the given kernel.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace TarselRuntime::Conv {

/// The `Count` elements of a one-dimensional parameter: "<name> must have
/// shape [<Count>]" for another shape (checked first), "<name> must be
/// int32 or uint32, got <type>" for another scalar type.
template <std::size_t Count>
std::array<int64_t, Count> readIntArray(const NDArrayRawView &view, std::string_view kernelName,
                                        std::string_view parameterName);

/// The two elements of a stride or dilation array.
inline std::array<int64_t, 2> readIntPair(const NDArrayRawView &view, std::string_view kernelName,
                                          std::string_view parameterName) {
  return readIntArray<2>(view, kernelName, parameterName);
}

/// The element of a rank-0 parameter (the group count): "<name> must be
/// int32 or uint32, got <type>" for another scalar type, "<name> must have
/// rank 0, got <rank>" for another rank.
int64_t readIntScalar(const NDArrayRawView &view, std::string_view kernelName, std::string_view parameterName);

/// The elements of input `index`, an int32 padding array of shape [Count],
/// sign-extended; refused as Kernel::validateInput refuses an input of
/// another kind, shape or scalar type.
template <std::size_t Count>
std::array<int64_t, Count> readInt32Padding(const Kernel::Inputs &inputs, int64_t index, std::string_view kernelName);

extern template std::array<int64_t, 2> readIntArray<2>(const NDArrayRawView &, std::string_view, std::string_view);
extern template std::array<int64_t, 3> readIntArray<3>(const NDArrayRawView &, std::string_view, std::string_view);
extern template std::array<int64_t, 2> readInt32Padding<2>(const Kernel::Inputs &, int64_t, std::string_view);
extern template std::array<int64_t, 3> readInt32Padding<3>(const Kernel::Inputs &, int64_t, std::string_view);

} // namespace TarselRuntime::Conv
