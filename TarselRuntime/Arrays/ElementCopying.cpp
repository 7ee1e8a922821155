// Copying the elements of one array view into another of any layout.
//
// Elements are paired in row-major order of each view. The cheapest strategy
// that applies is taken: one block move when both views are dense (or share
// one gap-free layout); for equal shapes whose rows are not contiguous on
// both sides, a tiled walk of the two innermost dimensions; otherwise both
// views are walked row by row, in stretches that fit the current row of
// each, with one block move per stretch when both rows are contiguous.
// Packed sub-byte elements that cannot move as whole bytes go one by one.
// Sub-byte types are packed least significant bits first; uint8 and int8
// pack into and unpack from them. Only the bits of the destination's own
// elements are written, so gaps between rows and the unused bits of a final
// partial byte keep whatever they held. The only allocations are the two
// offset sequences of a walk.
//
// When the two sides do not overlap, block moves and the tiled walk of large
// arrays are split across threads (ParallelFor.h); each element is written
// once, by one thread, so the bytes are the same for any worker count.
// Transpositions of 4-byte elements move 4 × 4 blocks through registers in
// cache-sized tiles.

#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Arrays/ElementOffsetSequence.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/ParallelFor.h"
#include "TarselRuntime/Support/TarselError.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace TarselRuntime {

namespace {

using TarselNumerics::bitCount;
using TarselNumerics::isSubByte;

[[noreturn]] void fail(std::string message) { throw TarselError::invalidValue(std::move(message)); }

// --- Layout predicates -------------------------------------------------------

/// The interleave factor of dimension i (an empty list means all 1).
int64_t factorOf(const NDArrayUnownedView &v, std::size_t i) {
  return v.interleave().empty() ? 1 : v.interleave()[i];
}

/// The first `dims` interleave factors, or an empty list for all 1.
std::span<const int64_t> leadingInterleave(const NDArrayUnownedView &v, std::size_t dims) {
  return v.interleave().empty() ? std::span<const int64_t>() : v.interleave().span().first(dims);
}

bool sameInterleave(const NDArrayUnownedView &a, const NDArrayUnownedView &b) {
  for (std::size_t i = 0; i < a.shape().size(); ++i)
    if (factorOf(a, i) != factorOf(b, i))
      return false;
  return true;
}

bool sameLayout(const NDArrayUnownedView &a, const NDArrayUnownedView &b) {
  return intSpansEqual(a.shape(), b.shape()) && intSpansEqual(a.strides(), b.strides()) &&
         sameInterleave(a, b);
}

/// Whether the elements fill their byte range without gaps or overlaps: the
/// expanded layout is a dense row-major layout up to a permutation of its
/// dimensions. Only then may a block move stand in for the elements.
bool isGapFree(const NDArrayUnownedView &v) {
  ShapeAndStrides plain{v.shape(), v.strides()};
  if (!v.hasTrivialInterleave())
    plain = expandInterleave(v.shape(), v.strides(), v.interleave());
  constexpr std::size_t maxDims = 16;
  std::array<std::pair<int64_t, int64_t>, maxDims> dims; // (stride, extent)
  std::size_t count = 0;
  for (std::size_t i = 0; i < plain.shape.size(); ++i) {
    if (plain.shape[i] == 1)
      continue;
    if (count == maxDims || plain.strides[i] <= 0)
      return false;
    dims[count++] = {plain.strides[i], plain.shape[i]};
  }
  std::sort(dims.begin(), dims.begin() + count);
  int64_t expected = 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (dims[i].first != expected)
      return false;
    expected *= dims[i].second;
  }
  return true;
}

/// Rank at least 2 and the same shape on both sides.
bool sameShapeWithRows(const NDArrayUnownedView &s, const NDArrayUnownedView &d) {
  return s.rank() >= 2 && intSpansEqual(s.shape(), d.shape());
}

bool innermostIsUnitStride(const NDArrayUnownedView &v) {
  const std::size_t last = v.shape().size() - 1;
  return v.strides()[last] == 1 && factorOf(v, last) == 1;
}

// --- Walks ---------------------------------------------------------------------

/// Calls body(sourceOffset, destinationOffset) for each index of the first
/// `dims` dimensions of two views of equal shape, in row-major order.
template <class Body>
void forEachLeadingPair(const NDArrayUnownedView &s, const NDArrayUnownedView &d, std::size_t dims,
                        Body &&body) {
  ElementOffsetSequence source(s.shape().span().first(dims), s.strides().span().first(dims),
                               leadingInterleave(s, dims));
  ElementOffsetSequence destination(d.shape().span().first(dims), d.strides().span().first(dims),
                                    leadingInterleave(d, dims));
  int64_t a, c;
  while (source.advance(a) && destination.advance(c))
    body(a, c);
}

/// Calls body(sourceOffset, destinationOffset) for each pair of elements of
/// two views of equal element count, each in its own row-major order.
template <class Body>
void forEachElementPair(const NDArrayUnownedView &s, const NDArrayUnownedView &d, Body &&body) {
  ElementOffsetSequence source(s.shape(), s.strides(), s.interleave());
  ElementOffsetSequence destination(d.shape(), d.strides(), d.interleave());
  int64_t a, c;
  while (source.advance(a) && destination.advance(c))
    body(a, c);
}

/// Calls f with the element size B as a compile-time constant, so the moves
/// in the walks are single loads and stores.
template <class F> void withElementSize(int64_t bytes, F &&f) {
  switch (bytes) {
  case 1: return f(std::integral_constant<int64_t, 1>());
  case 2: return f(std::integral_constant<int64_t, 2>());
  case 4: return f(std::integral_constant<int64_t, 4>());
  case 8: return f(std::integral_constant<int64_t, 8>());
  case 16: return f(std::integral_constant<int64_t, 16>());
  default: fail("Unsupported element size " + std::to_string(bytes));
  }
}

template <int64_t B> inline void moveElement(std::byte *to, const std::byte *from) {
  std::memcpy(to, from, B);
}

/// Strided copy of rows [r0, r1) of an n0 × n1 block (strides in bytes), in
/// tiles so that a transposing copy touches few cache lines and pages at a
/// time. The inner loop runs along dimension 1, which the caller makes the
/// destination's denser side.
template <int64_t B>
void copyTiled2D(std::byte *dst, const std::byte *src, int64_t r0, int64_t r1, int64_t n1, int64_t ds0,
                 int64_t ds1, int64_t ss0, int64_t ss1) {
  constexpr int64_t tile = 32;
  for (int64_t i0 = r0; i0 < r1; i0 += tile) {
    const int64_t iEnd = std::min(i0 + tile, r1);
    for (int64_t j0 = 0; j0 < n1; j0 += tile) {
      const int64_t jEnd = std::min(j0 + tile, n1);
      for (int64_t i = i0; i < iEnd; ++i) {
        std::byte *to = dst + i * ds0 + j0 * ds1;
        const std::byte *from = src + i * ss0 + j0 * ss1;
        for (int64_t j = j0; j < jEnd; ++j, to += ds1, from += ss1)
          moveElement<B>(to, from);
      }
    }
  }
}

/// A transposition of 4-byte elements, rows [r0, r1): the source is dense
/// along dimension 0 and the destination along dimension 1. 4 × 4 blocks
/// are transposed in registers, so every load and store moves 16 adjacent
/// bytes; strips of `strip` columns keep the lines of both sides in the
/// first-level cache even when the strides are powers of two (where all
/// lines of one side fall into one cache set).
void transpose4(std::byte *dst, const std::byte *src, int64_t r0, int64_t r1, int64_t n1, int64_t ds0,
                int64_t ss1) {
  // Tiles of `tile` × `tile` elements bound the pages in use on both
  // sides; within a tile, strips of 16 columns fill one destination line
  // per row before moving on.
  constexpr int64_t tile = 128, strip = 16;
  const int64_t sourceStep = ss1 / 4, row = ds0 / 4;
  auto element = [&](int64_t i, int64_t j) { moveElement<4>(dst + i * ds0 + j * 4, src + i * 4 + j * ss1); };
  auto square = [&](int64_t i, int64_t j) {
    const auto *in = reinterpret_cast<const float *>(src + i * 4 + j * ss1);
    __m128 a = _mm_loadu_ps(in), b = _mm_loadu_ps(in + sourceStep), c = _mm_loadu_ps(in + 2 * sourceStep),
           d = _mm_loadu_ps(in + 3 * sourceStep);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    auto *out = reinterpret_cast<float *>(dst + i * ds0 + j * 4);
    _mm_storeu_ps(out, a);
    _mm_storeu_ps(out + row, b);
    _mm_storeu_ps(out + 2 * row, c);
    _mm_storeu_ps(out + 3 * row, d);
  };
  const int64_t iVector = r0 + (r1 - r0) / 4 * 4, jVector = n1 / 4 * 4;
  for (int64_t i0 = r0; i0 < iVector; i0 += tile) {
    const int64_t iEnd = std::min(i0 + tile, iVector);
    for (int64_t j0 = 0; j0 < jVector; j0 += tile) {
      const int64_t jEnd = std::min(j0 + tile, jVector);
      for (int64_t s0 = j0; s0 < jEnd; s0 += strip) {
        const int64_t sEnd = std::min(s0 + strip, jEnd);
        for (int64_t i = i0; i < iEnd; i += 4)
          for (int64_t j = s0; j < sEnd; j += 4)
            square(i, j);
      }
    }
    for (int64_t i = i0; i < iEnd; ++i)
      for (int64_t j = jVector; j < n1; ++j)
        element(i, j);
  }
  for (int64_t i = iVector; i < r1; ++i)
    for (int64_t j = 0; j < n1; ++j)
      element(i, j);
}

/// Copies rows [r0, r1) of a two-dimensional block, choosing the
/// transposing kernel where it applies.
template <int64_t B>
void copyBlockRows(std::byte *dst, const std::byte *src, int64_t r0, int64_t r1, int64_t n1, int64_t ds0,
                   int64_t ds1, int64_t ss0, int64_t ss1) {
  if constexpr (B == 4)
    if (ss0 == 4 && ds1 == 4 && ds0 % 4 == 0 && ss1 % 4 == 0)
      return transpose4(dst, src, r0, r1, n1, ds0, ss1);
  copyTiled2D<B>(dst, src, r0, r1, n1, ds0, ds1, ss0, ss1);
}

/// An n0 × n1 block copy, split over rows across threads when the two sides
/// do not overlap and the block is large. The dimensions are ordered so that
/// the inner loop walks the destination's denser side.
template <int64_t B>
void copyBlock2D(std::byte *dst, const std::byte *src, int64_t n0, int64_t n1, int64_t ds0, int64_t ds1,
                 int64_t ss0, int64_t ss1, bool mayRunInParallel) {
  if (std::abs(ds0) < std::abs(ds1)) {
    std::swap(n0, n1);
    std::swap(ds0, ds1);
    std::swap(ss0, ss1);
  }
  if (!mayRunInParallel) {
    copyBlockRows<B>(dst, src, 0, n0, n1, ds0, ds1, ss0, ss1);
    return;
  }
  parallelForBytes(n0, 2 * n1 * B, [&](int64_t r0, int64_t r1) {
    copyBlockRows<B>(dst, src, r0, r1, n1, ds0, ds1, ss0, ss1);
  });
}

template <int64_t B>
void copyStrided1D(std::byte *dst, const std::byte *src, int64_t n, int64_t ds, int64_t ss) {
  for (int64_t j = 0; j < n; ++j, dst += ds, src += ss)
    moveElement<B>(dst, src);
}

/// Walks a view row by row: an offset sequence over the leading dimensions
/// gives each row's first element, and a row is a run of `extent` elements
/// `stride` apart. An interleaved innermost dimension is walked as rows of
/// one element.
class RowCursor {
public:
  explicit RowCursor(const NDArrayUnownedView &v) : rows_(leadingRows(v)) {
    const std::size_t rank = v.shape().size();
    if (rank > 0 && factorOf(v, rank - 1) == 1) {
      extent_ = v.shape()[rank - 1];
      stride_ = v.strides()[rank - 1];
    }
  }

  /// Moves to the next row when the current one is used up; false at the end.
  bool ensureRow() {
    if (remaining_ > 0)
      return true;
    if (extent_ == 0 || !rows_.advance(position_))
      return false;
    remaining_ = extent_;
    return true;
  }
  void consume(int64_t n) {
    position_ += n * stride_;
    remaining_ -= n;
  }
  int64_t position() const { return position_; }
  int64_t remaining() const { return remaining_; }
  int64_t stride() const { return stride_; }

private:
  static ElementOffsetSequence leadingRows(const NDArrayUnownedView &v) {
    const std::size_t rank = v.shape().size();
    const std::size_t dims = rank > 0 && factorOf(v, rank - 1) == 1 ? rank - 1 : rank;
    return ElementOffsetSequence(v.shape().span().first(dims), v.strides().span().first(dims),
                                 leadingInterleave(v, dims));
  }

  ElementOffsetSequence rows_;
  int64_t extent_ = 1;
  int64_t stride_ = 0;
  int64_t position_ = 0;
  int64_t remaining_ = 0;
};

/// Pairs the elements of two views in row-major order, a stretch of two
/// rows at a time; stretches of adjacent elements on both sides are one
/// block move.
template <int64_t B>
void copyRuns(const NDArrayUnownedView &s, const NDArrayUnownedView &d, const std::byte *src,
              std::byte *dst) {
  RowCursor from(s), to(d);
  while (from.ensureRow() && to.ensureRow()) {
    const int64_t n = std::min(from.remaining(), to.remaining());
    const std::byte *in = src + from.position() * B;
    std::byte *out = dst + to.position() * B;
    if (from.stride() == 1 && to.stride() == 1)
      std::memmove(out, in, static_cast<std::size_t>(n * B));
    else
      copyStrided1D<B>(out, in, n, to.stride() * B, from.stride() * B);
    from.consume(n);
    to.consume(n);
  }
}

// --- Whole-byte types ----------------------------------------------------------

/// Whether the bytes the two views cover are disjoint, so that their
/// elements may be copied in any order (and on several threads).
bool disjoint(const NDArrayUnownedView &s, const NDArrayUnownedView &d, const std::byte *src,
              const std::byte *dst) {
  const ByteRange from = s.byteRange(), to = d.byteRange();
  const auto a = reinterpret_cast<std::uintptr_t>(src), c = reinterpret_cast<std::uintptr_t>(dst);
  return a + static_cast<std::uintptr_t>(from.end) <= c + static_cast<std::uintptr_t>(to.lowest) ||
         c + static_cast<std::uintptr_t>(to.end) <= a + static_cast<std::uintptr_t>(from.lowest);
}

/// A block move of `bytes` bytes; split across threads when large and the
/// two sides do not overlap.
void moveBytes(std::byte *dst, const std::byte *src, int64_t bytes, bool mayRunInParallel) {
  if (!mayRunInParallel) {
    std::memmove(dst, src, static_cast<std::size_t>(bytes));
    return;
  }
  parallelForBytes(bytes, 2, [&](int64_t first, int64_t last) {
    std::memcpy(dst + first, src + first, static_cast<std::size_t>(last - first));
  });
}

void copyWholeBytes(const NDArrayUnownedView &s, const NDArrayUnownedView &d, const std::byte *src,
                    std::byte *dst, int64_t count) {
  const int64_t b = bitCount(s.scalarType()) / 8;
  const bool separate = disjoint(s, d, src, dst);
  if (s.isContiguous() && d.isContiguous()) {
    moveBytes(dst, src, count * b, separate);
    return;
  }
  if (sameLayout(s, d)) {
    const ByteRange range = d.byteRange();
    if (range.lowest < 0)
      fail("Copying does not currently support negative strides");
    if (isGapFree(d)) {
      moveBytes(dst, src, range.end, separate);
      return;
    }
  }
  const std::size_t rank = s.shape().size();
  withElementSize(b, [&](auto size) {
    constexpr int64_t B = decltype(size)::value;
    if (rank >= 2 && intSpansEqual(s.shape(), d.shape()) &&
        !(innermostIsUnitStride(s) && innermostIsUnitStride(d)) &&
        factorOf(s, rank - 1) == 1 && factorOf(d, rank - 1) == 1 &&
        factorOf(s, rank - 2) == 1 && factorOf(d, rank - 2) == 1) {
      // Equal shapes whose rows are not contiguous on both sides (a
      // transposition, say): tile the two innermost dimensions.
      const int64_t n0 = s.shape()[rank - 2], n1 = s.shape()[rank - 1];
      const int64_t ss0 = s.strides()[rank - 2] * B, ss1 = s.strides()[rank - 1] * B;
      const int64_t ds0 = d.strides()[rank - 2] * B, ds1 = d.strides()[rank - 1] * B;
      forEachLeadingPair(s, d, rank - 2, [&](int64_t a, int64_t c) {
        copyBlock2D<B>(dst + c * B, src + a * B, n0, n1, ds0, ds1, ss0, ss1, separate);
      });
      return;
    }
    copyRuns<B>(s, d, src, dst);
  });
}

// --- Sub-byte types ------------------------------------------------------------

/// Moves `bits` packed bits from `src` to `dst`, both starting at bit 0 of a
/// byte. The bits of a final partial destination byte above the moved ones
/// are kept.
void movePackedBits(std::byte *dst, const std::byte *src, int64_t bits) {
  const auto whole = static_cast<std::size_t>(bits / 8);
  const int rest = static_cast<int>(bits % 8);
  if (rest == 0) {
    std::memmove(dst, src, whole);
    return;
  }
  const auto last = static_cast<uint8_t>(src[whole]);
  std::memmove(dst, src, whole);
  const auto mask = static_cast<uint8_t>((1u << rest) - 1u);
  dst[whole] = static_cast<std::byte>((last & mask) | (static_cast<uint8_t>(dst[whole]) & ~mask));
}

void copyPackedToPacked(const NDArrayUnownedView &s, const NDArrayUnownedView &d,
                        const std::byte *src, std::byte *dst, int64_t count) {
  const ScalarType st = s.scalarType(), dt = d.scalarType();
  const int ws = bitCount(st), wd = bitCount(dt);
  if (st == dt) {
    if ((s.isContiguous() && d.isContiguous()) || (sameLayout(s, d) && isGapFree(d))) {
      movePackedBits(dst, src, checkedMul(count, ws));
      return;
    }
    // Rows start on byte boundaries only when every outer offset is a
    // multiple of 8 bits, which rules out interleaved outer dimensions.
    auto rowsAreByteAligned = [&](const NDArrayUnownedView &v) {
      for (std::size_t i = 0; i + 1 < v.shape().size(); ++i)
        if (factorOf(v, i) != 1 || (v.strides()[i] * ws) % 8 != 0)
          return false;
      return true;
    };
    if (sameShapeWithRows(s, d) && innermostIsUnitStride(s) && innermostIsUnitStride(d) &&
        rowsAreByteAligned(s) && rowsAreByteAligned(d)) {
      const std::size_t rank = s.shape().size();
      const int64_t rowBits = s.shape()[rank - 1] * ws;
      forEachLeadingPair(s, d, rank - 1, [&](int64_t a, int64_t c) {
        movePackedBits(dst + c * ws / 8, src + a * ws / 8, rowBits);
      });
      return;
    }
  }
  const bool isSigned = !TarselNumerics::isUnsignedInteger(st);
  forEachElementPair(s, d, [&](int64_t a, int64_t c) {
    detail::storePackedElementUnchecked(
        dst, c, wd, detail::loadPackedElementUnchecked(src, a, ws, isSigned));
  });
}

/// Dense unpacking of 2- and 4-bit elements: one source byte per step.
template <int W, bool Signed>
void unpackContiguous(const uint8_t *in, uint8_t *out, int64_t count) {
  constexpr int perByte = 8 / W;
  constexpr unsigned mask = (1u << W) - 1u;
  auto element = [](uint8_t byte, int k) -> uint8_t {
    if constexpr (Signed)
      return static_cast<uint8_t>(static_cast<int8_t>(static_cast<uint8_t>(byte << (8 - W - k * W))) >>
                                  (8 - W));
    else
      return static_cast<uint8_t>((byte >> (k * W)) & mask);
  };
  const int64_t whole = count / perByte;
  for (int64_t i = 0; i < whole; ++i) {
    const uint8_t byte = in[i];
    for (int k = 0; k < perByte; ++k)
      out[i * perByte + k] = element(byte, k);
  }
  const int rest = static_cast<int>(count % perByte);
  for (int k = 0; k < rest; ++k)
    out[whole * perByte + k] = element(in[whole], k);
}

void copyUnpacking(const NDArrayUnownedView &s, const NDArrayUnownedView &d, const std::byte *src,
                   std::byte *dst, int64_t count) {
  const ScalarType st = s.scalarType();
  const auto *in = reinterpret_cast<const uint8_t *>(src);
  auto *out = reinterpret_cast<uint8_t *>(dst);
  if (s.isContiguous() && d.isContiguous()) {
    switch (st) {
    case ScalarType::int2: return unpackContiguous<2, true>(in, out, count);
    case ScalarType::uint2: return unpackContiguous<2, false>(in, out, count);
    case ScalarType::int4: return unpackContiguous<4, true>(in, out, count);
    case ScalarType::uint4: return unpackContiguous<4, false>(in, out, count);
    default: break;
    }
  }
  const int ws = bitCount(st);
  const bool isSigned = !TarselNumerics::isUnsignedInteger(st);
  forEachElementPair(s, d, [&](int64_t a, int64_t c) {
    out[c] = detail::loadPackedElementUnchecked(src, a, ws, isSigned);
  });
}

/// Dense packing into 2- and 4-bit elements: one destination byte per step.
/// The bits of a final partial byte above the last element are kept.
template <int W> void packContiguous(const uint8_t *in, uint8_t *out, int64_t count) {
  constexpr int perByte = 8 / W;
  constexpr unsigned mask = (1u << W) - 1u;
  const int64_t whole = count / perByte;
  for (int64_t i = 0; i < whole; ++i) {
    unsigned byte = 0;
    for (int k = 0; k < perByte; ++k)
      byte |= (in[i * perByte + k] & mask) << (k * W);
    out[i] = static_cast<uint8_t>(byte);
  }
  const int rest = static_cast<int>(count % perByte);
  if (rest == 0)
    return;
  unsigned byte = 0;
  for (int k = 0; k < rest; ++k)
    byte |= (in[whole * perByte + k] & mask) << (k * W);
  const unsigned written = (1u << (rest * W)) - 1u;
  out[whole] = static_cast<uint8_t>(byte | (out[whole] & ~written));
}

void copyPacking(const NDArrayUnownedView &s, const NDArrayUnownedView &d, const std::byte *src,
                 std::byte *dst, int64_t count) {
  const int wd = bitCount(d.scalarType());
  const auto *in = reinterpret_cast<const uint8_t *>(src);
  auto *out = reinterpret_cast<uint8_t *>(dst);
  if (s.isContiguous() && d.isContiguous()) {
    if (wd == 2)
      return packContiguous<2>(in, out, count);
    if (wd == 4)
      return packContiguous<4>(in, out, count);
  }
  forEachElementPair(s, d, [&](int64_t a, int64_t c) {
    detail::storePackedElementUnchecked(dst, c, wd, in[a]);
  });
}

bool isByteInteger(ScalarType t) { return t == ScalarType::uint8 || t == ScalarType::int8; }

} // namespace

void NDArrayMutableRawView::copyElements(const NDArrayRawView &source) {
  const NDArrayUnownedView &s = source._view();
  const NDArrayUnownedView &d = view_;
  const int64_t count = s.scalarCount();
  if (count != d.scalarCount())
    fail("Source and destination must have matching element counts");

  const ScalarType st = s.scalarType(), dt = d.scalarType();
  const bool sourcePacked = isSubByte(st), destinationPacked = isSubByte(dt);
  if (!sourcePacked && !destinationPacked && st != dt)
    fail("copyElements requires matching scalar types; use bitwiseCopy(from:) for reinterpret "
         "casts");
  if (sourcePacked && !destinationPacked && !isByteInteger(dt))
    fail("copyElements can unpack " + std::string(TarselNumerics::name(st)) +
         " only into uint8 or int8, not " + std::string(TarselNumerics::name(dt)));
  if (!sourcePacked && destinationPacked && !isByteInteger(st))
    fail("copyElements can pack into " + std::string(TarselNumerics::name(dt)) +
         " only from uint8 or int8, not " + std::string(TarselNumerics::name(st)));

  const std::span<const std::byte> sourceBytes = s.byteSpan();
  if (count == 0)
    return;
  const std::byte *src = sourceBytes.data();
  std::byte *dst = d.startAddress();
  if (!src || !dst)
    fail("copyElements needs storage on both sides for " + std::to_string(count) + " elements");

  if (!sourcePacked && !destinationPacked)
    copyWholeBytes(s, d, src, dst, count);
  else if (sourcePacked && destinationPacked)
    copyPackedToPacked(s, d, src, dst, count);
  else if (sourcePacked)
    copyUnpacking(s, d, src, dst, count);
  else
    copyPacking(s, d, src, dst, count);
}

} // namespace TarselRuntime
