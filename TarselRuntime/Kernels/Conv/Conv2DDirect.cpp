#include "TarselRuntime/Kernels/Conv/Conv2DDirect.h"

#include "TarselNumerics/ConvolutionRules.h"
#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Kernels/Conv/ConvAccess.h"
#include "TarselRuntime/Kernels/Conv/ConvElements.h"
#include "TarselRuntime/Support/KernelError.h"

#include <string>
#include <vector>

namespace TarselRuntime::Conv {

namespace {

[[noreturn]] void refuse(std::string message) {
  throw KernelError::invalidParameters(std::string(conv2dKernelName), std::move(message));
}

std::string typeName(ScalarType type) { return std::string(TarselNumerics::name(type)); }

/// Whether |pad| + (outExtent − 1)·|stride| + (kernel − 1)·|dilation| fits
/// in 64 bits, so that every position the loops form does.
bool positionsFit(int64_t outExtent, int64_t stride, int64_t pad, int64_t kernel, int64_t dilation) {
  auto magnitude = [](int64_t v, int64_t &out) { return v == INT64_MIN ? true : ((out = v < 0 ? -v : v), false); };
  int64_t s, p, d, a, b, sum;
  if (magnitude(stride, s) || magnitude(pad, p) || magnitude(dilation, d))
    return false;
  return !(__builtin_mul_overflow(outExtent > 0 ? outExtent - 1 : 0, s, &a) ||
           __builtin_mul_overflow(kernel > 0 ? kernel - 1 : 0, d, &b) || __builtin_add_overflow(a, b, &sum) ||
           __builtin_add_overflow(sum, p, &sum));
}

template <class E>
void directLoops(const NDArrayRawView &input, const NDArrayRawView &weight, const Conv2DParameters &p,
                 const NDArrayMutableRawView &output) {
  using Rules = TarselNumerics::Convolution::ElementRules<E>;
  using Accumulator = typename Rules::Accumulator;
  const ByteLayout<E, 4> in(input), w(weight), out(output);
  const std::span<const int64_t> inShape = input.shape(), wShape = weight.shape(), outShape = output.shape();
  const int64_t N = inShape[0], C = inShape[1], H = inShape[2], W = inShape[3];
  const int64_t Cout = wShape[0], KH = wShape[2], KW = wShape[3];
  const int64_t OH = outShape[2], OW = outShape[3];
  const int64_t Cg = C / p.groupCount, Mg = Cout / p.groupCount;
  for (int64_t n = 0; n < N; ++n)
    for (int64_t g = 0; g < p.groupCount; ++g)
      for (int64_t o = g * Mg; o < (g + 1) * Mg; ++o) {
        const std::byte *inGroup = in.start + n * in.step[0] + g * Cg * in.step[1];
        const std::byte *wRow = w.start + o * w.step[0];
        std::byte *outPlane = out.mutableStart() + n * out.step[0] + o * out.step[1];
        for (int64_t y = 0; y < OH; ++y)
          for (int64_t x = 0; x < OW; ++x) {
            Accumulator acc{};
            const std::byte *inChannel = inGroup, *wChannel = wRow;
            for (int64_t c = 0; c < Cg; ++c, inChannel += in.step[1], wChannel += w.step[1])
              for (int64_t ky = 0; ky < KH; ++ky) {
                const int64_t r = y * p.strideH - p.padH + ky * p.dilationH;
                if (r < 0 || r >= H)
                  continue;
                const std::byte *inRow = inChannel + r * in.step[2], *wTaps = wChannel + ky * w.step[2];
                for (int64_t kx = 0; kx < KW; ++kx) {
                  const int64_t s = x * p.strideW - p.padW + kx * p.dilationW;
                  if (s < 0 || s >= W)
                    continue;
                  acc = TarselNumerics::Convolution::multiplyAdd(
                      acc, Rules::accumulate(loadElement<E>(inRow + s * in.step[3])),
                      Rules::accumulate(loadElement<E>(wTaps + kx * w.step[3])));
                }
              }
            storeElement(outPlane + y * out.step[2] + x * out.step[3], Rules::store(acc));
          }
      }
}

} // namespace

void checkConv2DScalarTypes(const NDArrayRawView &input, const NDArrayRawView &weight,
                            const NDArrayMutableRawView &output) {
  const ScalarType type = input.scalarType();
  if (weight.scalarType() != type || output.scalarType() != type)
    refuse("input, weight, and output must have the same scalar type, got " + typeName(type) + ", " +
           typeName(weight.scalarType()) + ", " + typeName(output.scalarType()));
}

void checkConv2DRank(const NDArrayRawView &view, const char *what) {
  if (view.rank() != 4)
    refuse(std::string(what) + " must have rank 4, got " + std::to_string(view.rank()));
}

void checkConv2DOutput(const NDArrayRawView &input, const NDArrayRawView &weight, const Conv2DParameters &p,
                       const NDArrayMutableRawView &output) {
  const std::span<const int64_t> inShape = input.shape(), wShape = weight.shape(), outShape = output.shape();
  std::vector<int64_t> expected{inShape[0], wShape[0], outShape[2], outShape[3]};
  if (p.strideH >= 1 && p.strideW >= 1) {
    const auto outH = convolutionOutputExtent(inShape[2], wShape[2], p.strideH, p.padH, p.dilationH);
    const auto outW = convolutionOutputExtent(inShape[3], wShape[3], p.strideW, p.padW, p.dilationW);
    if (!outH || !outW)
      refuse("Conv2D: output extent leaves the 64-bit range");
    expected[2] = *outH;
    expected[3] = *outW;
  }
  if (!std::equal(expected.begin(), expected.end(), outShape.begin(), outShape.end()))
    refuse("Expected the output to have shape " + formatIntList(expected) + ", but it has shape " +
           formatIntList(outShape) + ".");
  if (!input._view().hasTrivialInterleave() || !weight._view().hasTrivialInterleave() ||
      !output._view().hasTrivialInterleave())
    refuse("Raw view must have trivial interleave to be converted to typed view");
  if (!positionsFit(outShape[2], p.strideH, p.padH, wShape[2], p.dilationH) ||
      !positionsFit(outShape[3], p.strideW, p.padW, wShape[3], p.dilationW))
    refuse("Conv2D: input positions leave the 64-bit range");
}

void conv2dDirect(const NDArrayRawView &input, const NDArrayRawView &weight, const Conv2DParameters &p,
                  const NDArrayMutableRawView &output) {
  checkConv2DScalarTypes(input, weight, output);
  const ScalarType type = input.scalarType();
  if (!visitConvElement(type, [](auto) {}))
    throw KernelError::unsupportedType(std::string(conv2dKernelName), type);
  checkConv2DRank(input, "input");
  checkConv2DRank(weight, "weight");
  checkConv2DRank(output, "output");
  if (p.groupCount < 1)
    refuse("groupCount must be positive");
  const int64_t C = input.shape()[1], Cout = weight.shape()[0];
  if (C % p.groupCount != 0 || Cout % p.groupCount != 0)
    refuse("channels not evenly divisible by groupCount");
  // A weight with more input channels than a group has is read only up to
  // C / groupCount; one with fewer would be read past its end.
  if (weight.shape()[1] < C / p.groupCount)
    refuse("weight input channels (" + std::to_string(weight.shape()[1]) +
           ") must equal input channels / groupCount (" + std::to_string(C / p.groupCount) + ")");
  checkConv2DOutput(input, weight, p, output);
  visitConvElement(type, [&](auto element) {
    directLoops<typename decltype(element)::type>(input, weight, p, output);
  });
}

} // namespace TarselRuntime::Conv
