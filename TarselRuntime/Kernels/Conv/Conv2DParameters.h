#pragma once
// The parameters of a 2-D convolution as its computes receive them, and the
// output extent the parameters give.

#include <cstdint>
#include <optional>
#include <string_view>

namespace TarselRuntime::Conv {

/// The name every error of the 2-D convolution carries.
inline constexpr std::string_view conv2dKernelName = "tarsel.conv2d";

struct Conv2DParameters {
  int64_t strideH = 1, strideW = 1;
  int64_t padH = 0, padW = 0;
  int64_t dilationH = 1, dilationW = 1;
  int64_t groupCount = 1;
};

/// (extent + 2·pad − dilation·(kernel − 1) − 1) / stride + 1, the division
/// truncating toward zero; none when an intermediate leaves the 64-bit
/// range. The stride must be at least 1.
inline std::optional<int64_t> convolutionOutputExtent(int64_t extent, int64_t kernel, int64_t stride, int64_t pad,
                                                      int64_t dilation) {
  int64_t twicePad, padded, reach, span;
  if (__builtin_mul_overflow(pad, int64_t(2), &twicePad) || __builtin_add_overflow(extent, twicePad, &padded) ||
      __builtin_mul_overflow(dilation, kernel - 1, &reach) || __builtin_sub_overflow(padded, reach, &span) ||
      __builtin_sub_overflow(span, int64_t(1), &span))
    return std::nullopt;
  return span / stride + 1;
}

} // namespace TarselRuntime::Conv
