#pragma once
// The walk every unary element loop shares: output element i from input
// element i, both in row-major order, by an element rule T -> T.
//
// Before anything is written it checks that both arrays hold T (the output
// must have the input's scalar type: "Type <T> does not match scalar type
// <s>"), that neither is interleaved, that the output holds exactly the
// input's element count, whatever its shape and layout ("Expected the output
// to hold <n> elements, but it holds <m>."), and that no two output elements
// share storage (a stride 0 on a dimension of several elements, say:
// "Expected an output whose elements do not share storage."); every refusal
// is a KernelError (invalidParameters) naming the op.
//
// Then, by layout:
// - both arrays dense and aligned for T, and either the same elements (in
//   place) or separate: one pass over the two runs, split by element across
//   the parallel loop (cheap rules in vectorisable blocks);
// - otherwise, for the element types of typed views and equal shapes: the
//   broadcast driver, which walks both views through their strides (stride
//   0, transposes and partial overlap included);
// - otherwise (the 128-bit integers, or equal counts in different shapes):
//   the input copied into a dense run, computed into the output when that
//   is dense and aligned, else into a second dense run copied out.
// So the result never depends on the layout, on overlap or on the number of
// worker threads.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernel/Broadcast.h"
#include "TarselRuntime/Kernel/IndexedAccess.h"
#include "TarselRuntime/Support/ParallelFor.h"
#include "TarselRuntime/Support/SpanUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

namespace TarselRuntime::Unary {

/// What one element costs, for the split of the parallel loop: a few
/// instructions, or a call of a math-library function.
enum class ElementCost : uint8_t { light, libraryCall };

namespace detail {

/// The interleave, element-count and output-placement checks of every loop;
/// returns the count.
int64_t checkedElementCount(std::string_view kernelName, const NDArrayRawView &input,
                            const NDArrayMutableRawView &output);

/// The view's first byte when its elements form one dense run whose start
/// is aligned to `alignment`; null otherwise.
std::byte *denseAlignedStart(const NDArrayUnownedView &view, std::size_t alignment);

/// Whether a dense run of `byteCount` bytes at `output` may be computed from
/// the run at `input` element by element: the same run, or separate ones.
bool isInPlaceOrSeparate(const std::byte *input, const std::byte *output, int64_t byteCount);

/// Dense scratch storage for `count` elements of a whole-byte scalar type,
/// aligned for every element type.
class DenseRun {
public:
  DenseRun(ScalarType scalarType, int64_t count);
  std::byte *data() const { return bytes_.get(); }
  NDArrayMutableRawView view() const;

private:
  ScalarType scalarType_;
  int64_t count_;
  std::size_t size_;
  std::unique_ptr<std::byte[]> bytes_;
};

/// Elements per block of the vectorisable loop: a 16-byte vector, at least 8.
template <class T> constexpr int64_t blockLength() { return std::max<int64_t>(8, 16 / int64_t(sizeof(T))); }

/// Bytes the parallel split counts for one element call of a math library.
inline constexpr int64_t libraryCallWeight = 32;

/// The dense run at `start` as elements of T; two- to sixteen-byte elements
/// go through the typed-span check (line 34 for read-only runs, 48 for
/// writable ones).
template <class T, class Byte> T *typedRun(std::string_view kernelName, Byte *start, int64_t byteCount, int line) {
  if constexpr (sizeof(T) == 1)
    return reinterpret_cast<T *>(start);
  else
    return typedSpanFromBytes<std::remove_const_t<T>>(kernelName, start, byteCount, line).data();
}

template <class T>
inline constexpr bool hasTypedViews = !std::is_same_v<T, __int128> && !std::is_same_v<T, unsigned __int128>;

} // namespace detail

/// The checks of every unary loop (see above), in this order: the input's
/// and the output's element type, interleave, element count. Returns the
/// input's element count.
template <class T>
int64_t checkUnaryOperands(std::string_view kernelName, const NDArrayRawView &input, const NDArrayMutableRawView &output) {
  checkElementTypeMatchesScalarType<T>(kernelName, input.scalarType());
  checkElementTypeMatchesScalarType<T>(kernelName, output.scalarType());
  return detail::checkedElementCount(kernelName, input, output);
}

/// out[i] = rule(in[i]) over two dense runs that are the same or separate.
template <class T, class Rule>
void runDenseUnary(const T *in, T *out, int64_t count, const Rule &rule, ElementCost cost) {
  const int64_t bytesPerElement =
      2 * int64_t(sizeof(T)) * (cost == ElementCost::libraryCall ? detail::libraryCallWeight : 1);
  parallelForBytes(count, bytesPerElement, [&](int64_t begin, int64_t end) {
    constexpr int64_t B = detail::blockLength<T>();
    int64_t i = begin;
    // Each element is read before the same element is written and no other
    // element depends on it, so the blocks may run as vector operations even
    // in place.
    for (; i + B <= end; i += B) {
#pragma GCC ivdep
      for (int64_t j = 0; j < B; ++j)
        out[i + j] = rule(in[i + j]);
    }
    for (; i < end; ++i)
      out[i] = rule(in[i]);
  });
}

/// Output element i = rule(input element i) for every element, after the
/// checks of checkUnaryOperands.
template <class T, class Rule>
void runUnaryLoop(std::string_view kernelName, const NDArrayRawView &input, const NDArrayMutableRawView &output,
                  const Rule &rule, ElementCost cost) {
  const int64_t count = checkUnaryOperands<T>(kernelName, input, output);
  if (count == 0)
    return;
  const int64_t byteCount = count * int64_t(sizeof(T));
  const std::byte *in = detail::denseAlignedStart(input._view(), alignof(T));
  std::byte *out = detail::denseAlignedStart(output._view(), alignof(T));
  if (in && out && detail::isInPlaceOrSeparate(in, out, byteCount)) {
    runDenseUnary(detail::typedRun<const T>(kernelName, in, byteCount, 34),
                  detail::typedRun<T>(kernelName, out, byteCount, 48), count, rule, cost);
    return;
  }
  if constexpr (detail::hasTypedViews<T>) {
    if (std::ranges::equal(input.shape(), output.shape())) {
      broadcastElementwise(kernelName, output.view<T>(kernelName), [&rule](T x) { return rule(x); },
                           input.view<T>(kernelName));
      return;
    }
  }
  // The input is read in full into a dense run first, so the output may
  // share its storage in any way.
  const detail::DenseRun inputRun(input.scalarType(), count);
  inputRun.view().copyElements(input);
  const T *source = reinterpret_cast<const T *>(inputRun.data());
  if (out) {
    runDenseUnary(source, detail::typedRun<T>(kernelName, out, byteCount, 48), count, rule, cost);
    return;
  }
  const detail::DenseRun outputRun(output.scalarType(), count);
  runDenseUnary(source, reinterpret_cast<T *>(outputRun.data()), count, rule, cost);
  NDArrayMutableRawView target = output;
  target.copyElements(outputRun.view().readView());
}

/// The loop of a fixed element rule, a function T -> T known at compile
/// time.
template <class T, auto Rule, ElementCost Cost>
void unaryRuleLoop(std::string_view kernelName, const NDArrayRawView &input, const NDArrayMutableRawView &output) {
  runUnaryLoop<T>(kernelName, input, output, [](T x) { return Rule(x); }, Cost);
}

} // namespace TarselRuntime::Unary
