#include "TarselRuntime/Kernels/Softmax/SoftmaxLoops.h"

#include "TarselNumerics/CastRules.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <cmath>
#include <limits>
#include <span>

namespace TarselRuntime::Softmax {

namespace {

using TarselNumerics::ScalarStorageType;

/// The arithmetic of one element type: the type computed in, the
/// exponential, widening and narrowing.
template <ScalarType S> struct Arithmetic {
  using Element = ScalarStorageType<S>;
  using Wide = std::conditional_t<S == ScalarType::float16 || S == ScalarType::bfloat16, float, double>;
  static Wide widen(Element x) {
    if constexpr (S == ScalarType::bfloat16)
      return x.toFloat();
    else
      return static_cast<Wide>(x);
  }
  static Element narrow(Wide x) { return static_cast<Element>(x); }
  static Wide exponential(Wide x) {
    if constexpr (std::is_same_v<Wide, float>)
      return ::expf(x);
    else
      return std::exp(x);
  }
};

/// One line of n elements, `sIn` and `sOut` elements apart.
template <ScalarType S>
void softmaxLine(const ScalarStorageType<S> *in, int64_t sIn, ScalarStorageType<S> *out, int64_t sOut, int64_t n) {
  using A = Arithmetic<S>;
  using Wide = typename A::Wide;
  Wide max = std::numeric_limits<Wide>::lowest();
  for (int64_t k = 0; k < n; ++k) {
    const Wide x = A::widen(in[k * sIn]);
    if (max <= x)
      max = x;
  }
  Wide sum = 0;
  for (int64_t k = 0; k < n; ++k)
    sum += A::exponential(A::widen(in[k * sIn]) - max);
  for (int64_t k = 0; k < n; ++k)
    out[k * sOut] = A::narrow(A::exponential(A::widen(in[k * sIn]) - max) / sum);
}

template <ScalarType S> void softmaxAlongAxis(const NDArrayRawView &input, const NDArrayMutableRawView &output, int64_t axis) {
  using Element = ScalarStorageType<S>;
  const std::span<const int64_t> shape = input.shape();
  const std::span<const int64_t> inStrides = input.strides(), outStrides = output.strides();
  const int64_t n = shape[std::size_t(axis)];
  const int64_t count = input.scalarCount();
  if (n == 0 || count == 0)
    return;
  const auto *in = reinterpret_cast<const Element *>(input._view().startAddress());
  auto *out = reinterpret_cast<Element *>(output._start());
  const int64_t lines = count / n;
  const int64_t sIn = inStrides[std::size_t(axis)], sOut = outStrides[std::size_t(axis)];
  // Each line reads its elements three times and writes them once.
  parallelForBytes(lines, 4 * n * int64_t(sizeof(Element)), [&](int64_t begin, int64_t end) {
    for (int64_t line = begin; line < end; ++line) {
      // The line's index over the other dimensions, the last fastest.
      int64_t rest = line, inOffset = 0, outOffset = 0;
      for (std::size_t d = shape.size(); d-- > 0;) {
        if (int64_t(d) == axis)
          continue;
        const int64_t i = rest % shape[d];
        rest /= shape[d];
        inOffset += i * inStrides[d];
        outOffset += i * outStrides[d];
      }
      softmaxLine<S>(in + inOffset, sIn, out + outOffset, sOut, n);
    }
  });
}

} // namespace

SoftmaxLoop softmaxLoop(ScalarType type) noexcept {
  switch (type) {
  case ScalarType::float16: return softmaxAlongAxis<ScalarType::float16>;
  case ScalarType::float32: return softmaxAlongAxis<ScalarType::float32>;
  case ScalarType::float64: return softmaxAlongAxis<ScalarType::float64>;
  case ScalarType::bfloat16: return softmaxAlongAxis<ScalarType::bfloat16>;
  default: return nullptr;
  }
}

} // namespace TarselRuntime::Softmax
