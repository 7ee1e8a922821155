#pragma once
// The one frame every (op, element type) loop of the broadcast-driver binary
// family runs through. Its instances are made only by the translation units
// of the type groups (BroadcastBinaryLoopTable.h).
//
// binaryLoop<BodyOp, T, Body> is a table entry. It refuses, before anything is
// written: an output that is not of type T or has an interleave, an input of
// another type, and an input that does not stretch to the output's shape.
// Then it picks the walk:
// - an input with an interleave, or one whose bytes partly overlap the
//   output's (anything but the output's own elements index for index), goes
//   to the scalar walk: one element at a time in row-major order, each
//   result written before the next pair is read, which honours interleave
//   and gives the ascending order's values for overlapping storage;
// - otherwise binaryBroadcastBody chooses by the innermost dimension: with
//   the output's stride 1 there and at least 8 elements, both inputs
//   contiguous go to binaryContiguousRowLoop, one contiguous and one
//   repeated value to binaryBroadcastRowLoop (operandsSwapped when the
//   repeated value is the first input); every other layout (short rows,
//   strided or transposed operands, rank 0, unaligned storage) takes the
//   general walk, run by run with every operand's own stride.
// Every path applies the same rule to the same pair of elements, so results
// never depend on the layout. Integer division meets pairs without a result
// (a zero divisor, the signed minimum divided by −1) only while it walks:
// it never divides them, finishes the walk, and the call then fails with a
// KernelError ("Integer division by zero." or "Integer division
// overflow."); the output's other elements hold their results by then.
//
// BodyOp and Body are the rule and element type the loops compute with:
// unsigned add, sub and mul run the signed loops of their width (the same
// bits), which view the storage under the signed scalar type, and unsigned
// divide runs unsigned floor_divide (the same function). Refusals and
// errors still name the op the program called.

#include "TarselRuntime/Arrays/ElementOffsetSequence.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/NDArrayTypedView.h"
#include "TarselRuntime/Kernel/Broadcast.h"
#include "TarselRuntime/Kernel/BroadcastRows.h"
#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryLoops.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace TarselRuntime::BroadcastBinary {

/// One pair through the rule of Op for T. Integer division rules record
/// the pairs they have no result for (a zero divisor, the signed minimum
/// divided by −1) instead of dividing; the call reports them when its walk
/// is done.
template <BinaryOp Op, class T> struct ElementRule {
  static constexpr bool canFault = TarselNumerics::binaryRuleCanFault<Op, T>;
  TarselNumerics::DivisionFaults faults;

  T operator()(T a, T b) {
    if constexpr (canFault)
      return TarselNumerics::BinaryRule<Op>{}(a, b, faults);
    else
      return TarselNumerics::BinaryRule<Op>{}(a, b);
  }
};

/// The faults met by the rows of one call, on any worker.
class CallFaults {
public:
  void add(const TarselNumerics::DivisionFaults &faults) {
    if (faults.divisionByZero)
      divisionByZero_.store(true, std::memory_order_relaxed);
    if (faults.overflow)
      overflow_.store(true, std::memory_order_relaxed);
  }
  /// KernelError (invalidParameters) "Integer division by zero." when a
  /// zero divisor was met, else "Integer division overflow." when the signed
  /// minimum was divided by −1; nothing when neither was.
  void throwIfAny(std::string_view kernelName) const;

private:
  std::atomic<bool> divisionByZero_{false};
  std::atomic<bool> overflow_{false};
};

/// Calls `element(j)` for j = 0 … n − 1 and hands the rule's faults to
/// `faults`. A rule that cannot fault runs in blocks of a fixed length,
/// whose iterations the compiler may run as vector operations (a loop of
/// known trip count vectorizes at every optimization level), then the tail
/// one at a time: each element reads its inputs before writing its output,
/// and an input is separate from the output or its own elements exactly,
/// so no element of a block depends on another. Division runs one element
/// at a time.
template <class T, class Rule, class Element>
inline void forEachInRow(int64_t n, Rule &rule, CallFaults &faults, const Element &element) {
  if constexpr (Rule::canFault) {
    for (int64_t j = 0; j < n; ++j)
      element(j);
    faults.add(rule.faults);
  } else {
    constexpr int64_t block = std::max<int64_t>(8, 64 / static_cast<int64_t>(sizeof(T)));
    int64_t j = 0;
    for (; j + block <= n; j += block) {
#pragma GCC ivdep
      for (int64_t k = 0; k < block; ++k)
        element(j + k);
    }
    for (; j < n; ++j)
      element(j);
  }
}

/// out = op(a, b) row by row, all three contiguous along the row.
template <BinaryOp Op, class T>
void binaryContiguousRowLoop(std::string_view kernelName, const NDArrayView<T> &a, const NDArrayView<T> &b,
                             const NDArrayMutableView<T> &out, CallFaults &faults) {
  forEachBroadcastRow(kernelName, out, a, b, [&faults](T *o, const T *x, const T *y, int64_t n, const auto &) {
    ElementRule<Op, T> rule;
    forEachInRow<T>(n, rule, faults, [&](int64_t j) { o[j] = rule(x[j], y[j]); });
  });
}

/// out = op(c, v) row by row, c contiguous along the row and v one value
/// per row; op(v, c) when `operandsSwapped` (v is the op's left operand).
template <BinaryOp Op, class T>
void binaryBroadcastRowLoop(std::string_view kernelName, const NDArrayView<T> &contiguous,
                            const NDArrayView<T> &broadcast, const NDArrayMutableView<T> &out, bool operandsSwapped,
                            CallFaults &faults) {
  forEachBroadcastRow(kernelName, out, contiguous, broadcast,
                      [operandsSwapped, &faults](T *o, const T *c, const T *repeated, int64_t n, const auto &) {
                        ElementRule<Op, T> rule;
                        const T v = *repeated;
                        if (operandsSwapped)
                          forEachInRow<T>(n, rule, faults, [&](int64_t j) { o[j] = rule(v, c[j]); });
                        else
                          forEachInRow<T>(n, rule, faults, [&](int64_t j) { o[j] = rule(c[j], v); });
                      });
}

/// Any layout, run by run with each operand's own stride; elements are
/// copied in and out by their bytes, so no address needs T's alignment.
template <BinaryOp Op, class T>
void binaryGeneralWalk(std::string_view kernelName, const NDArrayView<T> &a, const NDArrayView<T> &b,
                       const NDArrayMutableView<T> &out, CallFaults &faults) {
  forEachBroadcastRow(kernelName, out, a, b,
                      [&faults](T *o, const T *x, const T *y, int64_t n, const std::array<int64_t, 3> &steps) {
                        ElementRule<Op, T> rule;
                        auto *outBytes = reinterpret_cast<std::byte *>(o);
                        const auto *xBytes = reinterpret_cast<const std::byte *>(x);
                        const auto *yBytes = reinterpret_cast<const std::byte *>(y);
                        constexpr int64_t size = sizeof(T);
                        for (int64_t j = 0; j < n; ++j) {
                          T left, right;
                          std::memcpy(&left, xBytes + j * steps[1] * size, sizeof(T));
                          std::memcpy(&right, yBytes + j * steps[2] * size, sizeof(T));
                          const T result = rule(left, right);
                          std::memcpy(outBytes + j * steps[0] * size, &result, sizeof(T));
                        }
                        faults.add(rule.faults);
                      });
}

/// The path choice over inputs already stretched to the output's shape,
/// none of them partly overlapping the output.
template <BinaryOp Op, class T>
void binaryBroadcastBody(std::string_view kernelName, const NDArrayView<T> &a, const NDArrayView<T> &b,
                         const NDArrayMutableView<T> &out, CallFaults &faults) {
  const std::size_t rank = out.shape().size();
  const bool addressable = detail::isDirectlyAddressable<T>(out._view()) &&
                           detail::isDirectlyAddressable<T>(a._view()) &&
                           detail::isDirectlyAddressable<T>(b._view());
  if (rank > 0 && addressable && out.strides()[rank - 1] == 1 && out.shape()[rank - 1] >= 8) {
    const int64_t as = a.strides()[rank - 1], bs = b.strides()[rank - 1];
    if (as == 1 && bs == 0)
      return binaryBroadcastRowLoop<Op, T>(kernelName, a, b, out, false, faults);
    if (as == 0 && bs == 1)
      return binaryBroadcastRowLoop<Op, T>(kernelName, b, a, out, true, faults);
    if (as == 1 && bs == 1)
      return binaryContiguousRowLoop<Op, T>(kernelName, a, b, out, faults);
  }
  binaryGeneralWalk<Op, T>(kernelName, a, b, out, faults);
}

/// One element at a time in row-major order through every operand's own
/// layout (interleave included), each result stored before the next pair is
/// read. The inputs have been checked to stretch to the output's shape.
template <BinaryOp Op, class T>
void binaryScalarWalk(const NDArrayUnownedView &a, const NDArrayUnownedView &b, const NDArrayUnownedView &out,
                      CallFaults &faults) {
  const std::span<const int64_t> shape = out.shape().span();
  ElementOffsetSequence aOffsets = NDArrayRawView(a).broadcastOffsetIterator(shape);
  ElementOffsetSequence bOffsets = NDArrayRawView(b).broadcastOffsetIterator(shape);
  ElementOffsetSequence outOffsets = makeOffsetIterator(shape, out.strides().span(), {});
  const std::byte *aStart = a.startAddress(), *bStart = b.startAddress();
  std::byte *outStart = out.startAddress();
  ElementRule<Op, T> rule;
  constexpr int64_t size = sizeof(T);
  int64_t i, j, k;
  while (aOffsets.advance(i) && bOffsets.advance(j) && outOffsets.advance(k)) {
    T x, y;
    std::memcpy(&x, aStart + i * size, sizeof(T));
    std::memcpy(&y, bStart + j * size, sizeof(T));
    const T result = rule(x, y);
    std::memcpy(outStart + k * size, &result, sizeof(T));
  }
  faults.add(rule.faults);
}

/// The view under the scalar type of element type Body (same storage and
/// layout).
template <class Body> NDArrayUnownedView viewAs(const NDArrayUnownedView &view) {
  return NDArrayUnownedView::unchecked(view.storage(), ScalarElementType<Body>::scalarType, view.shape(),
                                       view.strides(), view.interleave());
}

/// The table entry of (op, T), computed by the rule of BodyOp on Body.
template <BinaryOp BodyOp, class T, class Body = T>
void binaryLoop(std::string_view kernelName, const NDArrayRawView &first, const NDArrayRawView &second,
                const NDArrayMutableRawView &output) {
  static_assert(sizeof(T) == sizeof(Body));
  // Every refusal before the first write: the output's type and interleave,
  // the inputs' types, then that each input stretches to the output.
  const NDArrayMutableView<T> typedOutput = output.view<T>(kernelName);
  checkElementTypeMatches(kernelName, first.scalarType(), ScalarElementType<T>::id, sizeof(T));
  checkElementTypeMatches(kernelName, second.scalarType(), ScalarElementType<T>::id, sizeof(T));
  const std::span<const int64_t> shape = typedOutput.shape();
  broadcastStrides(kernelName, first.shape(), first.strides(), shape);
  broadcastStrides(kernelName, second.shape(), second.strides(), shape);

  const NDArrayUnownedView out = viewAs<Body>(output._view());
  const NDArrayUnownedView a = viewAs<Body>(first._view());
  const NDArrayUnownedView b = viewAs<Body>(second._view());
  CallFaults faults;
  if (!a.hasTrivialInterleave() || !b.hasTrivialInterleave() || detail::needsSeparateCopy(out, a) ||
      detail::needsSeparateCopy(out, b))
    binaryScalarWalk<BodyOp, Body>(a, b, out, faults);
  else
    binaryBroadcastBody<BodyOp, Body>(kernelName, NDArrayView<Body>(kernelName, broadcastView(kernelName, a, shape)),
                                      NDArrayView<Body>(kernelName, broadcastView(kernelName, b, shape)),
                                      NDArrayMutableView<Body>(kernelName, out), faults);
  faults.throwIfAny(kernelName);
}

/// The table entry of one row of BroadcastBinaryPairs.def: the loop when
/// the row belongs to the group being built and its rule exists, else null
/// (and nothing is instantiated).
template <bool InGroup, BinaryOp BodyOp, class T, class Body> constexpr BinaryLoop binaryLoopEntry() {
  if constexpr (InGroup && TarselNumerics::hasBinaryRule<BodyOp, Body>)
    return &binaryLoop<BodyOp, T, Body>;
  else
    return nullptr;
}

} // namespace TarselRuntime::BroadcastBinary
