// Floating-point reductions: the contiguous-run loop and the strided walk.

#include "TarselRuntime/Kernels/Reduce/ReduceLoops.h"

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/HalfConversion.h"
#include "TarselRuntime/Arrays/LayoutIndexing.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace TarselRuntime::Reduce {

namespace {

using TarselNumerics::BFloat16;

/// Per element type: the accumulator type A, exact widening to A (and to
/// the comparison type), rounding A back to the element type, and the
/// default quiet NaN.
template <class T> struct FloatTraits;

template <> struct FloatTraits<double> {
  using Acc = double;
  static double widen(double x) { return x; }
  static double narrow(double a) { return a; }
  static double defaultNaN() { return std::bit_cast<double>(uint64_t(0x7FF8000000000000)); }
};
template <> struct FloatTraits<float> {
  using Acc = double;
  static double widen(float x) { return x; }
  static float narrow(double a) { return static_cast<float>(a); }
  static float defaultNaN() { return std::bit_cast<float>(uint32_t(0x7FC00000)); }
};
template <> struct FloatTraits<_Float16> {
  using Acc = float;
  static float widen(_Float16 x) { return static_cast<float>(x); }
  static _Float16 narrow(float a) { return TarselNumerics::floatToHalf(a); }
  static _Float16 defaultNaN() { return std::bit_cast<_Float16>(uint16_t(0x7E00)); }
};
template <> struct FloatTraits<BFloat16> {
  using Acc = float;
  static float widen(BFloat16 x) { return x.toFloat(); }
  static BFloat16 narrow(float a) { return BFloat16(a); }
  static BFloat16 defaultNaN() { return BFloat16::fromBitPattern(0x7FC0); }
};

template <class T> using AccOf = typename FloatTraits<T>::Acc;

/// The value max and min compare: single precision for the 16-bit types,
/// the element itself otherwise.
template <class T> auto compared(T x) {
  if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>)
    return x;
  else
    return FloatTraits<T>::widen(x);
}

template <class T> T infinity(bool negative) {
  const AccOf<T> value = std::numeric_limits<AccOf<T>>::infinity();
  return FloatTraits<T>::narrow(negative ? -value : value);
}

// --- Combining rules -------------------------------------------------------------
// Each rule has a state, a starting state, a step taking the next element,
// and a finish giving the output element.

template <class T> struct SumRule {
  using State = AccOf<T>;
  State init() const { return State(0); }
  State step(State a, T x) const { return a + FloatTraits<T>::widen(x); }
  T finish(State a) const { return FloatTraits<T>::narrow(a); }
};

template <class T> struct MeanRule : SumRule<T> {
  AccOf<T> divisor;
  T finish(AccOf<T> a) const { return FloatTraits<T>::narrow(a / divisor); }
};

template <class T> struct ProductRule {
  using State = AccOf<T>;
  State init() const { return State(1); }
  State step(State a, T x) const { return a * FloatTraits<T>::widen(x); }
  T finish(State a) const { return FloatTraits<T>::narrow(a); }
};

/// Max and min of the contiguous run: the first NaN met is the result, bits
/// and all; otherwise an element replaces the running value only when it is
/// strictly greater (smaller).
template <class T, bool isMax> struct RunExtremumRule {
  using State = T;
  State init() const { return infinity<T>(isMax); }
  State step(T a, T x) const {
    if (std::isnan(compared(a)))
      return a;
    if (std::isnan(compared(x)))
      return x;
    return (isMax ? compared(x) > compared(a) : compared(x) < compared(a)) ? x : a;
  }
  T finish(T a) const { return a; }
};

/// Max and min of the strided walk: a NaN on either side gives the default
/// quiet NaN; max takes the element when the running value is not greater,
/// min when the element is smaller.
template <class T, bool isMax> struct WalkExtremumRule {
  using State = T;
  State init() const { return infinity<T>(isMax); }
  State step(T a, T x) const {
    if (std::isnan(compared(a)) || std::isnan(compared(x)))
      return FloatTraits<T>::defaultNaN();
    return (isMax ? compared(a) <= compared(x) : compared(x) < compared(a)) ? x : a;
  }
  T finish(T a) const { return a; }
};

// --- Contiguous run ----------------------------------------------------------------

/// Outputs handled side by side when each output's elements lie `inner`
/// apart with inner large: one accumulator per output, the reduced rows
/// streamed through them. A block spans up to a page of each row, so that
/// the rows are read in long sequential runs.
constexpr int64_t kBlock = 1024;
/// The fixed width of the innermost loop, which the compiler vectorises.
constexpr int64_t kLanes = 64;
/// Outputs chained side by side when each output's elements are (nearly)
/// adjacent: independent chains hide the latency of each step.
constexpr int64_t kChains = 8;

template <class T, class Rule>
void reduceBlock(const Rule &rule, const T *base, T *out, int64_t reduced, int64_t inner, int64_t n) {
  using State = typename Rule::State;
  std::unique_ptr<State[]> acc(new State[std::size_t(n)]);
  std::fill_n(acc.get(), n, rule.init());
  const int64_t vectorised = n / kLanes * kLanes;
  for (int64_t k = 0; k < reduced; ++k) {
    const T *row = base + k * inner;
    for (int64_t j0 = 0; j0 < vectorised; j0 += kLanes) {
      State *lanes = acc.get() + j0;
      const T *values = row + j0;
      for (int64_t j = 0; j < kLanes; ++j)
        lanes[j] = rule.step(lanes[j], values[j]);
    }
    for (int64_t j = vectorised; j < n; ++j)
      acc[j] = rule.step(acc[j], row[j]);
  }
  for (int64_t j = 0; j < n; ++j)
    out[j] = rule.finish(acc[j]);
}

template <class T, class Rule>
void reduceChains(const Rule &rule, const T *in, T *out, int64_t q0, int64_t n, int64_t reduced, int64_t inner) {
  using State = typename Rule::State;
  const T *base[kChains];
  State acc[kChains];
  for (int64_t c = 0; c < n; ++c) {
    const int64_t q = q0 + c;
    base[c] = in + (q / inner) * reduced * inner + q % inner;
    acc[c] = rule.init();
  }
  if (n == kChains) {
    for (int64_t k = 0, offset = 0; k < reduced; ++k, offset += inner)
      for (int64_t c = 0; c < kChains; ++c)
        acc[c] = rule.step(acc[c], base[c][offset]);
  } else {
    for (int64_t c = 0; c < n; ++c)
      for (int64_t k = 0; k < reduced; ++k)
        acc[c] = rule.step(acc[c], base[c][k * inner]);
  }
  for (int64_t c = 0; c < n; ++c)
    out[q0 + c] = rule.finish(acc[c]);
}

/// output[o × inner + i] combines input[(o × reduced + k) × inner + i] for
/// k = 0 … reduced − 1 in this order.
template <class T, class Rule>
void contiguousRun(const Rule &rule, const T *in, T *out, int64_t outer, int64_t reduced, int64_t inner) {
  if (inner >= 16) {
    const int64_t blocksPerOuter = (inner + kBlock - 1) / kBlock;
    parallelForBytes(outer * blocksPerOuter, reduced * std::min(inner, kBlock) * int64_t(sizeof(T)),
                     [&](int64_t first, int64_t last) {
                       for (int64_t t = first; t < last; ++t) {
                         const int64_t o = t / blocksPerOuter, j0 = (t % blocksPerOuter) * kBlock;
                         reduceBlock(rule, in + o * reduced * inner + j0, out + o * inner + j0, reduced, inner,
                                     std::min(kBlock, inner - j0));
                       }
                     });
    return;
  }
  const int64_t outputs = outer * inner, groups = (outputs + kChains - 1) / kChains;
  parallelForBytes(groups, kChains * reduced * int64_t(sizeof(T)), [&](int64_t first, int64_t last) {
    for (int64_t g = first; g < last; ++g)
      reduceChains(rule, in, out, g * kChains, std::min(kChains, outputs - g * kChains), reduced, inner);
  });
}

// --- Strided walk -------------------------------------------------------------------

template <class T, class Rule>
void stridedWalk(const Rule &rule, const NDArrayUnownedView &input, std::span<const int64_t> axes, T *out,
                 int64_t outputCount) {
  using State = typename Rule::State;
  const T *in = reinterpret_cast<const T *>(input.startAddress());
  const std::vector<int64_t> outputStrides = reducedOutputStrides(input.shape(), axes);
  std::unique_ptr<State[]> acc(new State[std::size_t(outputCount)]);
  std::fill_n(acc.get(), outputCount, rule.init());
  forEachPositionPair(input.shape(), input.strides(), outputStrides,
                         [&](int64_t a, int64_t c) { acc[c] = rule.step(acc[c], in[a]); });
  for (int64_t k = 0; k < outputCount; ++k)
    out[k] = rule.finish(acc[k]);
}

template <class T, class Rule>
void runRule(const Rule &rule, const NDArrayUnownedView &input, std::span<const int64_t> axes, T *out,
             int64_t outputCount, bool contiguous) {
  const std::span<const int64_t> shape = input.shape();
  if (contiguous) {
    const auto [first, last] = *contiguousAxisRange(axes);
    const auto product = [&](int64_t from, int64_t to) {
      int64_t p = 1;
      for (int64_t d = from; d < to; ++d)
        p *= shape[std::size_t(d)];
      return p;
    };
    contiguousRun(rule, reinterpret_cast<const T *>(input.startAddress()), out, product(0, first),
                  product(first, last + 1), product(last + 1, int64_t(shape.size())));
    return;
  }
  stridedWalk(rule, input, axes, out, outputCount);
}

template <class T>
void reduceFloating(ReductionKind kind, const NDArrayUnownedView &input, std::span<const int64_t> axes,
                    std::byte *output) {
  T *out = reinterpret_cast<T *>(output);
  const std::span<const int64_t> shape = input.shape();
  const int64_t outputCount = reducedElementCount(shape, axes);
  AccOf<T> divisor(1);
  if (axes.empty())
    for (int64_t extent : shape)
      divisor *= AccOf<T>(extent);
  for (int64_t axis : axes)
    divisor *= AccOf<T>(shape[std::size_t(axis)]);

  if (input.scalarCount() == 0) {
    T identity = FloatTraits<T>::defaultNaN();
    switch (kind) {
    case ReductionKind::sum: identity = FloatTraits<T>::narrow(0); break;
    case ReductionKind::product: identity = FloatTraits<T>::narrow(1); break;
    case ReductionKind::max: identity = infinity<T>(true); break;
    case ReductionKind::min: identity = infinity<T>(false); break;
    default: break;
    }
    std::fill_n(out, outputCount, identity);
    return;
  }

  const bool contiguous = !axes.empty() && input.isContiguous() && contiguousAxisRange(axes).has_value() &&
                          reinterpret_cast<std::uintptr_t>(input.startAddress()) % alignof(T) == 0;
  switch (kind) {
  case ReductionKind::sum: return runRule(SumRule<T>{}, input, axes, out, outputCount, contiguous);
  case ReductionKind::mean: {
    MeanRule<T> rule;
    rule.divisor = divisor;
    return runRule(rule, input, axes, out, outputCount, contiguous);
  }
  case ReductionKind::product: return runRule(ProductRule<T>{}, input, axes, out, outputCount, contiguous);
  case ReductionKind::max:
    if (contiguous)
      return runRule(RunExtremumRule<T, true>{}, input, axes, out, outputCount, true);
    return runRule(WalkExtremumRule<T, true>{}, input, axes, out, outputCount, false);
  case ReductionKind::min:
    if (contiguous)
      return runRule(RunExtremumRule<T, false>{}, input, axes, out, outputCount, true);
    return runRule(WalkExtremumRule<T, false>{}, input, axes, out, outputCount, false);
  default: return;
  }
}

} // namespace

void reduceFloatingPoint(ReductionKind kind, const NDArrayUnownedView &input, std::span<const int64_t> axes,
                         std::byte *output) {
  switch (input.scalarType()) {
  case ScalarType::float64: return reduceFloating<double>(kind, input, axes, output);
  case ScalarType::float32: return reduceFloating<float>(kind, input, axes, output);
  case ScalarType::float16: return reduceFloating<_Float16>(kind, input, axes, output);
  case ScalarType::bfloat16: return reduceFloating<BFloat16>(kind, input, axes, output);
  default: return;
  }
}

} // namespace TarselRuntime::Reduce
