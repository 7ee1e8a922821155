#pragma once
// Broadcasting for elementwise kernels. Shapes broadcast when, aligned from
// the last dimension, every pair of extents is equal or one of them is 1 (a
// missing dimension counts as 1); the extent 1 stretches to the other, so an
// empty dimension (0) against 1 stays empty.
//
// - broadcastShapes: the broadcast shape of two shapes, or a KernelError.
// - broadcastView / withBroadcastView: a view stretched to a target shape
//   without copying, by giving every stretched dimension the stride 0.
// - broadcastElementwise: the driver loop of elementwise kernels,
//   out[i] = op(in0[i], in1[i], ...) over the output's shape, each input
//   stretched to it. It writes through the output's strides, never reads an
//   element when the output is empty, reads and writes packed sub-byte
//   elements through the bit-packing accessors, and allocates nothing for
//   arrays of up to eight dimensions. When every operand is dense with the
//   output's shape it runs one flat loop; otherwise it merges dimensions that
//   step through memory as one and runs a strided inner loop whose shape (unit
//   stride, stride 0 or general) is fixed at compile time, in small
//   fixed-size blocks so that the compiler vectorizes the arithmetic. An
//   input whose bytes overlap the output's, other than one that is the
//   output's own elements index for index, is first copied to a dense
//   scratch run, so the results are those of separate storage.
//
// Every refusal is a KernelError (invalidParameters) naming the kernel the
// caller passes in, so a kernel needs no pre-check of its own.

#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/ParallelFor.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/NDArrayTypedView.h"
#include "TarselRuntime/Arrays/NDArrayUnownedView.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace TarselRuntime {

/// The broadcast shape of `lhs` and `rhs` (rank max of the two). Shapes that
/// do not broadcast throw KernelError(kernelName, invalidParameters) with
/// "Cannot broadcast shapes [2, 3] and [4]". Works on whole shapes and on
/// slices of longer lists alike.
DimensionArray broadcastShapes(std::string_view kernelName, std::span<const int64_t> lhs,
                               std::span<const int64_t> rhs);

/// The strides that stretch (shape, strides) to `targetShape`: 0 for leading
/// dimensions the shape lacks and for dimensions of extent 1 that the target
/// widens, the source's stride elsewhere. Refused with
/// KernelError(kernelName, invalidParameters) when the target has the lower
/// rank ("Cannot broadcast shape [2, 3] to shape [3] of lower rank") or a
/// dimension is neither equal nor 1 ("Cannot broadcast dim <i> to
/// <extent>").
DimensionArray broadcastStrides(std::string_view kernelName, std::span<const int64_t> shape,
                                std::span<const int64_t> strides,
                                std::span<const int64_t> targetShape);

/// The view with its shape replaced by `targetShape` and its strides by the
/// stretching strides; storage, scalar type and shared box are the source's.
/// The interleave becomes all 1 at the target rank, so a source with a
/// non-trivial interleave is refused ("Raw view must have trivial interleave
/// to be converted to typed view"): its placement cannot be stretched. Every
/// refusal is a KernelError naming `kernelName`.
NDArrayUnownedView broadcastView(std::string_view kernelName, const NDArrayUnownedView &view,
                                 std::span<const int64_t> targetShape);

/// Runs `body` with the typed view of `view` stretched to `targetShape` and
/// returns its result. Nothing is copied or written. The element type is
/// checked as for every typed view made for a kernel (KernelError naming
/// `kernelName`).
template <class T, class Body>
decltype(auto) withBroadcastView(std::string_view kernelName, const NDArrayRawView &view,
                                 std::span<const int64_t> targetShape, Body &&body) {
  const NDArrayView<T> typed(kernelName, broadcastView(kernelName, view._view(), targetShape));
  return std::forward<Body>(body)(typed);
}

namespace detail {

/// The loop nest of one elementwise call: the output's extents with
/// dimensions of extent 1 dropped and neighbours merged wherever every
/// operand steps through both as through one, and per operand its element
/// strides (0 on stretched dimensions). Operand 0 is the output.
class BroadcastLoopNest {
public:
  /// Refuses an operand that does not stretch to the output's shape with a
  /// KernelError naming `kernelName`.
  BroadcastLoopNest(std::string_view kernelName,
                    std::span<const NDArrayUnownedView *const> operands);
  BroadcastLoopNest(const BroadcastLoopNest &) = delete;
  BroadcastLoopNest &operator=(const BroadcastLoopNest &) = delete;

  /// Some extent of the output is 0: there is nothing to do.
  bool isEmpty() const { return isEmpty_; }
  /// At least 1 unless empty; a single element is one dimension of extent 1.
  std::size_t rank() const { return rank_; }
  const int64_t *extents() const { return data_; }
  const int64_t *strides(std::size_t operand) const { return data_ + (operand + 1) * capacity_; }
  /// Scratch counters for the walk, `rank` entries, all 0 on return.
  int64_t *counters() { return data_ + (operandCount_ + 1) * capacity_; }

private:
  static constexpr std::size_t inlineSize = 56;
  int64_t inline_[inlineSize];
  std::unique_ptr<int64_t[]> heap_;
  int64_t *data_ = inline_;
  std::size_t capacity_ = 0;
  std::size_t operandCount_ = 0;
  std::size_t rank_ = 0;
  bool isEmpty_ = false;
};

/// Whether every operand is dense and has the output's shape, so the
/// elements pair up one to one in memory order.
bool allDenseWithSameShape(std::span<const NDArrayUnownedView *const> operands);

/// Whether the bytes of `input` overlap those of `output` other than as the
/// output's own elements: an input is left alone when its byte range is
/// separate from the output's, or when, stretched to the output's shape, it
/// places every element exactly where the output places the element of the
/// same index (same start, same element width, same strides on every
/// dimension the output steps through, and no two output elements in one
/// place), so that each element is read before the same element is written
/// and is written by nothing else.
/// An input that does not stretch to the output is left alone too: the
/// driver refuses it afterwards.
bool needsSeparateCopy(const NDArrayUnownedView &output, const NDArrayUnownedView &input);

/// Dense scratch copies of inputs that overlap the output; the copies live
/// as long as this object.
class InputCopies {
public:
  InputCopies() = default;
  InputCopies(const InputCopies &) = delete;
  InputCopies &operator=(const InputCopies &) = delete;

  /// `input` itself unless needsSeparateCopy; otherwise a view over a dense
  /// copy of its elements (its own shape, row-major).
  NDArrayUnownedView separated(const NDArrayUnownedView &output, const NDArrayUnownedView &input);

private:
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
};

/// Reads an element by its bytes. Booleans are read as "byte is not zero",
/// so storage holding other byte values never produces an invalid bool.
template <class T> inline T loadElement(const T *address) {
  if constexpr (std::is_same_v<T, bool>) {
    return *reinterpret_cast<const unsigned char *>(address) != 0;
  } else {
    return *address;
  }
}

/// How an inner loop steps through one operand.
enum class Step : uint8_t { unit, broadcast, strided };
template <Step... S> struct Steps {};

inline Step stepOf(int64_t stride) {
  return stride == 1 ? Step::unit : stride == 0 ? Step::broadcast : Step::strided;
}

template <Step S, class T> inline T readAt(const T *p, int64_t stride, int64_t i) {
  if constexpr (S == Step::unit)
    return loadElement(p + i);
  else if constexpr (S == Step::broadcast)
    return loadElement(p);
  else
    return loadElement(p + i * stride);
}

template <Step S, class T> inline void writeAt(T *p, int64_t stride, int64_t i, T value) {
  if constexpr (S == Step::unit)
    p[i] = value;
  else
    p[i * stride] = value;
}

/// Elements per block: enough to fill a 16-byte vector of the narrowest
/// operand type, and at least 8.
template <class... Ts> constexpr int64_t blockLength() {
  constexpr std::size_t narrowest = std::min({sizeof(Ts)...});
  return std::max<int64_t>(8, 16 / static_cast<int64_t>(narrowest));
}

/// One inner run of n elements, in blocks of B whose iterations the compiler
/// may run as vector operations: no element of a block depends on another,
/// since the driver has made every input either separate from the output or
/// the output's own elements exactly (each element is read before the same
/// element is written). The tail runs one element at a time.
template <Step OutStep, Step... InSteps, class Op, class TOut, class... Ins, std::size_t... I>
inline void runDirect(Steps<OutStep, InSteps...>, std::index_sequence<I...>, Op &op, TOut *out,
                      int64_t outStride, int64_t n, const std::tuple<const Ins *...> &in,
                      const std::array<int64_t, sizeof...(Ins)> &inStrides) {
  constexpr int64_t B = blockLength<TOut, Ins...>();
  int64_t i = 0;
  for (; i + B <= n; i += B) {
#pragma GCC ivdep
    for (int64_t j = 0; j < B; ++j)
      writeAt<OutStep>(
          out, outStride, i + j,
          static_cast<TOut>(op(readAt<InSteps>(std::get<I>(in), inStrides[I], i + j)...)));
  }
  for (; i < n; ++i)
    writeAt<OutStep>(out, outStride, i,
                     static_cast<TOut>(op(readAt<InSteps>(std::get<I>(in), inStrides[I], i)...)));
}

/// Calls `f(Steps<...>{})` with the compile-time steps matching the runtime
/// ones. The output steps by unit or general stride; inputs of calls with up
/// to two inputs also by stride 0 (a value repeated along the run), larger
/// calls by unit or general stride only, to bound the number of loops made.
template <std::size_t N, Step... Chosen, class F>
inline void dispatchSteps(const Step *steps, F &f) {
  constexpr std::size_t position = sizeof...(Chosen);
  if constexpr (position == N) {
    f(Steps<Chosen...>{});
  } else if constexpr (position == 0 || N > 3) {
    if (steps[position] == Step::unit)
      dispatchSteps<N, Chosen..., Step::unit>(steps, f);
    else
      dispatchSteps<N, Chosen..., Step::strided>(steps, f);
  } else {
    switch (steps[position]) {
    case Step::unit: dispatchSteps<N, Chosen..., Step::unit>(steps, f); break;
    case Step::broadcast: dispatchSteps<N, Chosen..., Step::broadcast>(steps, f); break;
    case Step::strided: dispatchSteps<N, Chosen..., Step::strided>(steps, f); break;
    }
  }
}

/// Walks the outer dimensions of the nest in row-major order and calls
/// `inner(offsets, n)` once per run of the innermost dimension, with each
/// operand's element offset of the run's first element.
template <std::size_t N, class Inner> void walkLoopNest(BroadcastLoopNest &nest, Inner &&inner) {
  const std::size_t rank = nest.rank();
  const int64_t *extents = nest.extents();
  const int64_t n = extents[rank - 1];
  std::array<const int64_t *, N> strides;
  for (std::size_t k = 0; k < N; ++k)
    strides[k] = nest.strides(k);
  std::array<int64_t, N> offsets{};
  if (rank == 1) {
    inner(offsets, n);
    return;
  }
  int64_t *counters = nest.counters();
  for (;;) {
    inner(offsets, n);
    std::size_t d = rank - 1;
    for (;;) {
      if (d == 0)
        return;
      --d;
      if (++counters[d] < extents[d]) {
        for (std::size_t k = 0; k < N; ++k)
          offsets[k] += strides[k][d];
        break;
      }
      counters[d] = 0;
      for (std::size_t k = 0; k < N; ++k)
        offsets[k] -= strides[k][d] * (extents[d] - 1);
    }
  }
}

/// Rows of a loop nest: a row is one run of the innermost dimension, and
/// rows are numbered in row-major order of the outer dimensions. The cursor
/// starts at any row and steps to the next, keeping each operand's element
/// offset of the row's first element. It keeps its own counters, so several
/// threads may walk one nest.
template <std::size_t N> class NestRowCursor {
public:
  NestRowCursor(const BroadcastLoopNest &nest, int64_t row) : nest_(nest), outer_(nest.rank() - 1) {
    counters_.fill(0);
    if (outer_ > counters_.size())
      heap_.assign(outer_, 0);
    int64_t *counters = this->counters();
    for (std::size_t d = outer_; d-- > 0;) {
      const int64_t extent = nest.extents()[d];
      counters[d] = row % extent;
      row /= extent;
      for (std::size_t k = 0; k < N; ++k)
        offsets_[k] += counters[d] * nest.strides(k)[d];
    }
  }
  const std::array<int64_t, N> &offsets() const { return offsets_; }
  void next() {
    int64_t *counters = this->counters();
    for (std::size_t d = outer_; d-- > 0;) {
      if (++counters[d] < nest_.extents()[d]) {
        for (std::size_t k = 0; k < N; ++k)
          offsets_[k] += nest_.strides(k)[d];
        return;
      }
      counters[d] = 0;
      for (std::size_t k = 0; k < N; ++k)
        offsets_[k] -= nest_.strides(k)[d] * (nest_.extents()[d] - 1);
    }
  }

private:
  int64_t *counters() { return heap_.empty() ? counters_.data() : heap_.data(); }

  const BroadcastLoopNest &nest_;
  std::size_t outer_;
  std::array<int64_t, N> offsets_{};
  std::array<int64_t, 8> counters_;
  std::vector<int64_t> heap_;
};

/// Number of rows of a loop nest (the product of its outer extents).
inline int64_t rowCount(const BroadcastLoopNest &nest) {
  int64_t rows = 1;
  for (std::size_t d = 0; d + 1 < nest.rank(); ++d)
    rows *= nest.extents()[d];
  return rows;
}

/// Whether no two elements of the output share a place (no stride 0 on a
/// dimension of the nest), so that different threads never write the same
/// element.
inline bool outputElementsAreDistinct(const BroadcastLoopNest &nest) {
  for (std::size_t d = 0; d < nest.rank(); ++d)
    if (nest.extents()[d] > 1 && nest.strides(0)[d] == 0)
      return false;
  return true;
}

/// Rows per group and columns per tile of the blocked walk: a group of rows
/// is taken a tile of columns at a time, and inputs read with a stride along
/// the rows are gathered into a dense tile of this size first.
inline constexpr int64_t tileRows = 64;
inline constexpr int64_t tileColumns = 128;

/// Element access for the general path: packed sub-byte elements through the
/// bit-packing accessors, others by byte copy (any alignment).
template <class T> struct ElementAccess {
  std::byte *base;
  int packedBits; ///< 0 for whole-byte elements
  bool isSigned;

  explicit ElementAccess(const NDArrayUnownedView &view)
      : base(view.startAddress()),
        packedBits(TarselNumerics::isSubByte(view.scalarType())
                       ? TarselNumerics::bitCount(view.scalarType())
                       : 0),
        isSigned(TarselNumerics::isSignedInteger(view.scalarType())) {}

  T load(int64_t offset) const {
    if constexpr (sizeof(T) == 1) {
      if (packedBits != 0) {
        const uint8_t bits =
            detail::loadPackedElementUnchecked(base, offset, packedBits, isSigned);
        if constexpr (std::is_same_v<T, bool>)
          return bits != 0;
        else
          return std::bit_cast<T>(bits);
      }
    }
    if constexpr (std::is_same_v<T, bool>) {
      unsigned char byte;
      std::memcpy(&byte, base + offset, 1);
      return byte != 0;
    } else {
      T value;
      std::memcpy(&value, base + offset * static_cast<int64_t>(sizeof(T)), sizeof(T));
      return value;
    }
  }

  void store(int64_t offset, T value) const {
    if constexpr (sizeof(T) == 1) {
      if (packedBits != 0) {
        detail::storePackedElementUnchecked(base, offset, packedBits,
                                            std::bit_cast<uint8_t>(value));
        return;
      }
    }
    std::memcpy(base + offset * static_cast<int64_t>(sizeof(T)), &value, sizeof(T));
  }
};

/// Whether the view's elements can be addressed as a plain array of T: whole
/// bytes per element and a start aligned for T.
template <class T> bool isDirectlyAddressable(const NDArrayUnownedView &view) {
  return !TarselNumerics::isSubByte(view.scalarType()) &&
         reinterpret_cast<std::uintptr_t>(view.startAddress()) % alignof(T) == 0;
}

} // namespace detail

namespace detail {

/// The driver proper, for inputs that are separate from the output or its
/// own elements exactly.
template <class TOut, class Op, class... Ins>
void runElementwise(std::string_view kernelName, const NDArrayMutableView<TOut> &out, Op &op,
                    const NDArrayView<Ins> &...ins) {
  constexpr std::size_t N = sizeof...(Ins) + 1;
  const std::array<const NDArrayUnownedView *, N> operands{&out._view(), &ins._view()...};

  const bool direct = detail::isDirectlyAddressable<TOut>(out._view()) &&
                      (detail::isDirectlyAddressable<Ins>(ins._view()) && ...);
  // Bytes read and written per output element, for the parallel split.
  constexpr int64_t bytesPerElement = static_cast<int64_t>((sizeof(TOut) + ... + sizeof(Ins)));
  if (direct && detail::allDenseWithSameShape(operands)) {
    // Dense and same-shaped: one flat loop over the elements in memory order.
    const int64_t count = out.scalarCount();
    if (count == 0)
      return;
    const std::tuple<const Ins *...> starts{ins._start()...};
    const std::array<int64_t, sizeof...(Ins)> unit = [] {
      std::array<int64_t, sizeof...(Ins)> a;
      a.fill(1);
      return a;
    }();
    using AllUnit =
        detail::Steps<detail::Step::unit, ((void)sizeof(Ins), detail::Step::unit)...>;
    TOut *const outStart = out._start();
    parallelForBytes(count, bytesPerElement, [&](int64_t first, int64_t last) {
      [&]<std::size_t... I>(std::index_sequence<I...> indices) {
        const std::tuple<const Ins *...> chunkStarts{std::get<I>(starts) + first...};
        detail::runDirect(AllUnit{}, indices, op, outStart + first, 1, last - first, chunkStarts, unit);
      }(std::index_sequence_for<Ins...>{});
    });
    return;
  }

  detail::BroadcastLoopNest nest(kernelName, operands);
  if (nest.isEmpty())
    return;
  const std::size_t inner = nest.rank() - 1;

  if (!direct) {
    // Packed or misaligned operands: element by element through accessors.
    const detail::ElementAccess<TOut> outAccess(out._view());
    const std::tuple<detail::ElementAccess<Ins>...> inAccess{
        detail::ElementAccess<Ins>(ins._view())...};
    std::array<int64_t, N> innerStrides;
    for (std::size_t k = 0; k < N; ++k)
      innerStrides[k] = nest.strides(k)[inner];
    detail::walkLoopNest<N>(nest, [&](const std::array<int64_t, N> &offsets, int64_t n) {
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        for (int64_t i = 0; i < n; ++i)
          outAccess.store(offsets[0] + i * innerStrides[0],
                          static_cast<TOut>(op(std::get<I>(inAccess).load(
                              offsets[I + 1] + i * innerStrides[I + 1])...)));
      }(std::index_sequence_for<Ins...>{});
    });
    return;
  }

  std::array<detail::Step, N> steps;
  std::array<int64_t, sizeof...(Ins)> inStrides;
  steps[0] = detail::stepOf(nest.strides(0)[inner]);
  const int64_t outStride = nest.strides(0)[inner];
  for (std::size_t k = 1; k < N; ++k) {
    inStrides[k - 1] = nest.strides(k)[inner];
    steps[k] = detail::stepOf(inStrides[k - 1]);
  }
  TOut *const outStart = out._start();
  const std::tuple<const Ins *...> inStarts{ins._start()...};
  const int64_t n = nest.extents()[inner];
  const int64_t rows = detail::rowCount(nest);
  const bool parallel = detail::outputElementsAreDistinct(nest);

  // Elements [first, first + count) of the row whose operand offsets are
  // `offsets`, with inputs read from `starts` (already at the row) by `strides`.
  auto runPart = [&](auto tag, const std::array<int64_t, N> &offsets, int64_t first, int64_t count,
                     const std::tuple<const Ins *...> &starts, const std::array<int64_t, sizeof...(Ins)> &strides) {
    [&]<std::size_t... I>(std::index_sequence<I...> indices) {
      const std::tuple<const Ins *...> runStarts{std::get<I>(starts) + first * strides[I]...};
      detail::runDirect(tag, indices, op, outStart + offsets[0] + first * outStride, outStride, count, runStarts,
                        strides);
    }(std::index_sequence_for<Ins...>{});
  };
  auto atRow = [&](const std::array<int64_t, N> &offsets) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::tuple<const Ins *...>{std::get<I>(inStarts) + offsets[I + 1]...};
    }(std::index_sequence_for<Ins...>{});
  };

  // An input read with a stride along the rows (a transposed one, say) is
  // gathered a tile at a time into a dense scratch block, reading it along
  // its own dense side; the kernel then reads the block with unit stride.
  std::array<bool, sizeof...(Ins)> gathered{};
  for (std::size_t k = 0; k < sizeof...(Ins); ++k)
    gathered[k] = rows > 1 && steps[k + 1] == detail::Step::strided;
  const bool blocked = std::find(gathered.begin(), gathered.end(), true) != gathered.end();

  if (!blocked) {
    auto run = [&]<detail::Step... S>(detail::Steps<S...> tag) {
      if (rows == 1) {
        // One long run: split it by element.
        const std::array<int64_t, N> origin{};
        auto part = [&](int64_t first, int64_t last) {
          runPart(tag, origin, first, last - first, inStarts, inStrides);
        };
        if (parallel)
          parallelForBytes(n, bytesPerElement, part);
        else
          part(0, n);
        return;
      }
      auto runRows = [&](int64_t firstRow, int64_t lastRow) {
        detail::NestRowCursor<N> cursor(nest, firstRow);
        for (int64_t row = firstRow; row < lastRow; ++row, cursor.next())
          runPart(tag, cursor.offsets(), 0, n, atRow(cursor.offsets()), inStrides);
      };
      if (parallel)
        parallelForBytes(rows, n * bytesPerElement, runRows);
      else
        runRows(0, rows);
    };
    detail::dispatchSteps<N>(steps.data(), run);
    return;
  }

  constexpr int64_t G = detail::tileRows, C = detail::tileColumns;
  std::array<detail::Step, N> blockSteps = steps;
  std::array<int64_t, sizeof...(Ins)> blockStrides = inStrides;
  for (std::size_t k = 0; k < sizeof...(Ins); ++k)
    if (gathered[k]) {
      blockSteps[k + 1] = detail::Step::unit;
      blockStrides[k] = 1;
    }
  auto run = [&]<detail::Step... S>(detail::Steps<S...> tag) {
    auto runRows = [&](int64_t firstRow, int64_t lastRow) {
      // One scratch tile per gathered input, G rows of C elements.
      std::tuple<std::unique_ptr<Ins[]>...> tiles{
          std::unique_ptr<Ins[]>(new Ins[static_cast<std::size_t>(G * C)])...};
      std::array<std::array<int64_t, N>, G> group;
      detail::NestRowCursor<N> cursor(nest, firstRow);
      // Tiles of G rows by C columns bound the cache lines and pages in use
      // on every side.
      for (int64_t row = firstRow; row < lastRow;) {
        const int64_t groupSize = std::min(G, lastRow - row);
        for (int64_t g = 0; g < groupSize; ++g, ++row, cursor.next())
          group[static_cast<std::size_t>(g)] = cursor.offsets();
        for (int64_t first = 0; first < n; first += C) {
          const int64_t count = std::min(C, n - first);
          [&]<std::size_t... I>(std::index_sequence<I...>) {
            // Columns outer, rows inner: consecutive reads walk the input
            // along the rows, where it is dense.
            auto gather = [&](auto index) {
              constexpr std::size_t k = decltype(index)::value;
              if (!gathered[k])
                return;
              auto *tile = std::get<k>(tiles).get();
              const auto *input = std::get<k>(inStarts);
              using In = std::remove_cv_t<std::remove_pointer_t<decltype(input)>>;
              // Lines of a column a few columns ahead are requested early:
              // each column holds only a few lines of the tile, too few for
              // the hardware to see a stream.
              constexpr int64_t ahead = 16;
              constexpr int64_t perLine = std::max<int64_t>(1, 64 / static_cast<int64_t>(sizeof(In)));
              for (int64_t c = 0; c < count; ++c) {
                if (c + ahead < count)
                  for (int64_t g = 0; g < groupSize; g += perLine)
                    __builtin_prefetch(input + group[static_cast<std::size_t>(g)][k + 1] +
                                       (first + c + ahead) * inStrides[k]);
                for (int64_t g = 0; g < groupSize; ++g)
                  tile[g * C + c] = detail::loadElement(
                      input + group[static_cast<std::size_t>(g)][k + 1] + (first + c) * inStrides[k]);
              }
            };
            (gather(std::integral_constant<std::size_t, I>{}), ...);
            for (int64_t g = 0; g < groupSize; ++g) {
              const std::array<int64_t, N> &offsets = group[static_cast<std::size_t>(g)];
              // Gathered inputs start at their tile row, already at `first`.
              const std::tuple<const Ins *...> starts{
                  gathered[I] ? std::get<I>(tiles).get() + g * C - first
                              : std::get<I>(inStarts) + offsets[I + 1]...};
              runPart(tag, offsets, first, count, starts, blockStrides);
            }
          }(std::index_sequence_for<Ins...>{});
        }
      }
    };
    if (parallel)
      parallelForBytes(rows, n * bytesPerElement, runRows);
    else
      runRows(0, rows);
  };
  detail::dispatchSteps<N>(blockSteps.data(), run);
}

} // namespace detail

/// out[i] = op(ins[i]...) for every index i of the output's shape, each
/// input stretched to that shape as broadcastView does (refused the same
/// way, a KernelError naming `kernelName`, when it does not fit). The op's
/// result is converted to TOut. The results are those of separate storage
/// whatever the inputs share with the output: an input may be the output
/// itself, and an input that partly overlaps it is copied to a scratch run
/// before the first element is written.
template <class TOut, class Op, class... Ins>
void broadcastElementwise(std::string_view kernelName, const NDArrayMutableView<TOut> &out, Op &&op,
                          const NDArrayView<Ins> &...ins) {
  static_assert(sizeof...(Ins) >= 1, "an elementwise call has at least one input");
  if ((detail::needsSeparateCopy(out._view(), ins._view()) || ...)) {
    detail::InputCopies copies;
    detail::runElementwise(kernelName, out, op,
                           NDArrayView<Ins>(kernelName, copies.separated(out._view(), ins._view()))...);
    return;
  }
  detail::runElementwise(kernelName, out, op, ins...);
}

} // namespace TarselRuntime
