#pragma once
// The walk shared by the max and sum pooling loops: for every output
// position, the in-range taps of its window in scan order, folded by a
// reducer. The in-range taps of each axis are listed once per output
// coordinate, so the walk never visits a tap outside the input, however
// large the kernel size.

#include "TarselRuntime/Kernels/Pool/PoolLoops.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <algorithm>
#include <span>
#include <vector>

namespace TarselRuntime::Pool::detail {

/// The element offsets of the in-range taps of every output coordinate of
/// one axis: taps[first[o] … first[o + 1]).
struct AxisTaps {
  std::vector<int64_t> first;
  std::vector<int64_t> offsets;

  AxisTaps(int64_t outputExtent, int64_t inputExtent, int64_t kernel, int64_t stride, int64_t dilation,
           int64_t inputStride) {
    for (int64_t o = 0; o < outputExtent; ++o) {
      first.push_back(std::ssize(offsets));
      const int64_t start = o * stride;
      if (start >= inputExtent)
        continue;
      // Taps i with start + i × dilation < inputExtent.
      const int64_t inRange = std::min(kernel, (inputExtent - start + dilation - 1) / dilation);
      for (int64_t i = 0; i < inRange; ++i)
        offsets.push_back((start + i * dilation) * inputStride);
    }
    first.push_back(std::ssize(offsets));
  }
  std::span<const int64_t> at(int64_t o) const {
    return std::span<const int64_t>(offsets).subspan(std::size_t(first[std::size_t(o)]),
                                                     std::size_t(first[std::size_t(o) + 1] - first[std::size_t(o)]));
  }
};

/// Runs the reducer R over every window. R has the types Element and
/// Accumulator and the static functions start(), add(Accumulator &, const
/// Element &) returning true when the rest of the window may be skipped,
/// and finish(const Accumulator &) giving the output element.
template <class R> void walkWindows(const NDArrayRawView &input, const NDArrayMutableRawView &output,
                                    const PoolWindow &window) {
  using Element = typename R::Element;
  const std::span<const int64_t> inShape = input.shape(), outShape = output.shape();
  const std::span<const int64_t> inStrides = input.strides(), outStrides = output.strides();
  // Everything as rank 5: a 2-D pooling gets a depth axis of extent 1.
  const std::size_t lead = inShape.size() == 4 ? 1 : 0;
  const auto extent = [&](std::span<const int64_t> values, std::size_t axis, int64_t padding) {
    return axis < 2 ? values[axis] : axis == 2 && lead ? padding : values[axis - lead];
  };
  std::array<int64_t, 5> in{}, out{}, sIn{}, sOut{};
  for (std::size_t axis = 0; axis < 5; ++axis) {
    in[axis] = extent(inShape, axis, 1);
    out[axis] = extent(outShape, axis, 1);
    sIn[axis] = extent(inStrides, axis, 0);
    sOut[axis] = extent(outStrides, axis, 0);
  }
  if (out[0] == 0 || out[1] == 0 || out[2] == 0 || out[3] == 0 || out[4] == 0)
    return;
  std::vector<AxisTaps> taps;
  for (std::size_t a = 0; a < 3; ++a)
    taps.emplace_back(out[a + 2], in[a + 2], window.kernel[a], window.stride[a], window.dilation[a], sIn[a + 2]);

  const auto *source = reinterpret_cast<const Element *>(input._view().startAddress());
  auto *target = reinterpret_cast<Element *>(output._start());
  // One unit of work is one output row: (n, c, od, oh), all ow.
  const int64_t rows = out[0] * out[1] * out[2] * out[3];
  int64_t windowTaps = 1;
  for (std::size_t a = 0; a < 3; ++a)
    windowTaps *= std::max<int64_t>(1, std::min(window.kernel[a], in[a + 2]));
  parallelForBytes(rows, out[4] * (windowTaps + 1) * int64_t(sizeof(Element)), [&](int64_t begin, int64_t end) {
    for (int64_t row = begin; row < end; ++row) {
      const int64_t oh = row % out[3], od = row / out[3] % out[2], c = row / (out[3] * out[2]) % out[1];
      const int64_t n = row / (out[3] * out[2] * out[1]);
      const Element *plane = source ? source + n * sIn[0] + c * sIn[1] : nullptr;
      Element *line = target + n * sOut[0] + c * sOut[1] + od * sOut[2] + oh * sOut[3];
      const std::span<const int64_t> depths = taps[0].at(od), heights = taps[1].at(oh);
      for (int64_t ow = 0; ow < out[4]; ++ow) {
        const std::span<const int64_t> widths = taps[2].at(ow);
        typename R::Accumulator accumulator = R::start();
        [&] {
          for (int64_t d : depths)
            for (int64_t h : heights)
              for (int64_t w : widths)
                if (R::add(accumulator, plane[d + h + w]))
                  return;
        }();
        line[ow * sOut[4]] = R::finish(accumulator);
      }
    }
  });
}

} // namespace TarselRuntime::Pool::detail
