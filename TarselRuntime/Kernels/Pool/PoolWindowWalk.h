#pragma once
// The walk shared by the max and sum pooling loops: for every output
// position, the in-range taps of its window in scan order, folded by a
// reducer. The in-range taps of each axis are listed once per output
// coordinate, so the walk never visits a tap outside the input, however
// large the kernel size.

#include "TarselRuntime/Kernels/Pool/PoolLoops.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <algorithm>
#include <memory>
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
/// Accumulator, the constant canStop, and the static functions start(),
/// add(Accumulator &, const Element &) returning true when the rest of the
/// window must be skipped (only when canStop), and finish(const Accumulator
/// &) giving the output element. A reducer that can stop also has
/// stops(const Element &), whether add would stop at that element, and
/// addUnlessStopping, add for an element that does not stop and nothing
/// for one that does: rows without such an element take that cheaper path.
///
/// One output row (n, c, od, oh) at a time, every output position of the
/// row advances together: for each depth tap, height tap and width tap i in
/// window order, the positions whose tap i lies inside the input take it.
/// Each position thus sees its own taps in window order, and the innermost
/// loop runs across output positions, never within a window.
template <class R> void walkWindows(const NDArrayRawView &input, const NDArrayMutableRawView &output,
                                    const PoolWindow &window) {
  using Element = typename R::Element;
  using Accumulator = typename R::Accumulator;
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
  if (std::ranges::any_of(out, [](int64_t e) { return e == 0; }))
    return;
  const AxisTaps depthTaps(out[2], in[2], window.kernel[0], window.stride[0], window.dilation[0], sIn[2]);
  const AxisTaps heightTaps(out[3], in[3], window.kernel[1], window.stride[1], window.dilation[1], sIn[3]);
  // Width tap i of output position ow lies at ow × stride + i × dilation:
  // inside the input for ow below widthEnd[i]. Taps past the input's width
  // for every position are left out, however large the kernel size.
  const int64_t width = in[4], stride = window.stride[2], dilation = window.dilation[2];
  std::vector<int64_t> widthEnd;
  for (int64_t i = 0; i < window.kernel[2] && i * dilation < width; ++i)
    widthEnd.push_back(std::min(out[4], (width - i * dilation + stride - 1) / stride));

  const auto *source = reinterpret_cast<const Element *>(input._view().startAddress());
  auto *target = reinterpret_cast<Element *>(output._start());
  const int64_t rows = out[0] * out[1] * out[2] * out[3];
  const int64_t taps = std::max<int64_t>(1, std::min(window.kernel[0], in[2]) * std::min(window.kernel[1], in[3])) *
                       std::max<int64_t>(1, std::ssize(widthEnd));
  const int64_t step = stride * sIn[4];
  parallelForBytes(rows, out[4] * (taps + 1) * int64_t(sizeof(Element)), [&](int64_t begin, int64_t end) {
    std::vector<Accumulator> accumulators(static_cast<std::size_t>(out[4]));
    // Positions whose window met a NaN (bool, so that its stores cannot
    // alias the loop's other data).
    std::unique_ptr<bool[]> stopped(new bool[R::canStop ? std::size_t(out[4]) : 0]);
    for (int64_t row = begin; row < end; ++row) {
      const int64_t oh = row % out[3], od = row / out[3] % out[2], c = row / (out[3] * out[2]) % out[1];
      const int64_t n = row / (out[3] * out[2] * out[1]);
      // One pass over the row's taps; `exact` stops each window at the tap
      // that ends it, otherwise such taps are only noted (a pass that never
      // stops runs across positions without a test per position).
      const auto pass = [&](bool exact) {
        std::ranges::fill(accumulators, R::start());
        bool anyStop = false;
        if (exact)
          std::fill_n(stopped.get(), out[4], false);
        // An input without elements has no storage: every window is empty.
        if (!source)
          return anyStop;
        for (int64_t d : depthTaps.at(od))
          for (int64_t h : heightTaps.at(oh)) {
            const Element *base = source + n * sIn[0] + c * sIn[1] + d + h;
            for (std::size_t i = 0; i < widthEnd.size(); ++i) {
              const Element *tap = base + int64_t(i) * dilation * sIn[4];
              const int64_t positions = widthEnd[i];
              // The accumulators are the loop's own storage, apart from the input.
              Accumulator *__restrict accumulator = accumulators.data();
              if constexpr (R::canStop) {
                if (exact) {
                  bool *done = stopped.get();
                  for (int64_t ow = 0; ow < positions; ++ow)
                    if (!done[ow] && R::add(accumulator[ow], tap[ow * step]))
                      done[ow] = true;
                  continue;
                }
                for (int64_t ow = 0; ow < positions; ++ow) {
                  anyStop |= R::stops(tap[ow * step]);
                  R::addUnlessStopping(accumulator[ow], tap[ow * step]);
                }
              } else {
                for (int64_t ow = 0; ow < positions; ++ow)
                  R::add(accumulator[ow], tap[ow * step]);
              }
            }
          }
        return anyStop;
      };
      if (pass(false))
        pass(true);
      Element *line = target + n * sOut[0] + c * sOut[1] + od * sOut[2] + oh * sOut[3];
      for (int64_t ow = 0; ow < out[4]; ++ow)
        line[ow * sOut[4]] = R::finish(accumulators[std::size_t(ow)]);
    }
  });
}

} // namespace TarselRuntime::Pool::detail
