#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Support/ParallelFor.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace TarselRuntime;
using TarselNumerics::ScalarType;
using TarselRuntimeTests::bytes;
using TarselRuntimeTests::errorText;

namespace {

using List = std::vector<int64_t>;
using Bytes = std::vector<std::byte>;

// A layout and a buffer sized for it: the first element sits far enough in
// that negative strides stay inside, and a few spare bytes follow the end.
struct Layout {
  const char *name;
  List shape, strides, interleave;
};

struct Placed {
  Bytes buffer;
  int64_t byteOffset;
};

Placed place(const Layout &layout, ScalarType type, uint32_t seed) {
  const ByteRange range = layoutByteRange(layout.shape, layout.strides, layout.interleave, type);
  Placed placed{Bytes(static_cast<std::size_t>(range.end - range.lowest + 3)), -range.lowest};
  std::mt19937 random(seed);
  for (std::byte &b : placed.buffer)
    b = static_cast<std::byte>(random());
  return placed;
}

std::optional<InterleaveLayout> interleaveLayoutOf(const List &interleave) {
  return singleInterleavedDimension(interleave);
}

NDArrayRawView readView(const Placed &placed, const Layout &layout, ScalarType type) {
  return NDArrayRawView(std::span<const std::byte>(placed.buffer), placed.byteOffset, type,
                        layout.shape, layout.strides, interleaveLayoutOf(layout.interleave));
}

NDArrayMutableRawView writeView(Placed &placed, const Layout &layout, ScalarType type) {
  return NDArrayMutableRawView(std::span<std::byte>(placed.buffer), placed.byteOffset, type,
                               layout.shape, layout.strides, interleaveLayoutOf(layout.interleave));
}

// Element offsets of a layout in row-major index order, placed index by
// index.
List offsetsOf(const Layout &layout) {
  List offsets;
  for (int64_t n : layout.shape)
    if (n == 0)
      return offsets;
  List index(layout.shape.size(), 0);
  while (true) {
    int64_t offset = 0;
    for (std::size_t d = 0; d < index.size(); ++d) {
      const int64_t k = layout.interleave.empty() ? 1 : layout.interleave[d];
      offset += (index[d] / k) * layout.strides[d] + index[d] % k;
    }
    offsets.push_back(offset);
    std::size_t d = index.size();
    while (d > 0 && ++index[d - 1] == layout.shape[d - 1])
      index[--d] = 0;
    if (d == 0)
      return offsets;
  }
}

unsigned readBits(const Bytes &buffer, int64_t bit, int width) {
  unsigned value = 0;
  for (int b = 0; b < width; ++b, ++bit)
    value |= ((static_cast<unsigned>(buffer[bit >> 3]) >> (bit & 7)) & 1u) << b;
  return value;
}

void writeBits(Bytes &buffer, int64_t bit, int width, unsigned value) {
  for (int b = 0; b < width; ++b, ++bit) {
    const auto mask = static_cast<std::byte>(1u << (bit & 7));
    buffer[bit >> 3] = ((value >> b) & 1u) ? (buffer[bit >> 3] | mask) : (buffer[bit >> 3] & ~mask);
  }
}

// Reference copy, element by element through explicit indices and single
// bits: the i-th source element in row-major order goes to the i-th
// destination element. Packed sources are sign-extended unless unsigned, and
// the destination keeps the low bits of each value.
void referenceCopy(const Placed &source, const Layout &sourceLayout, ScalarType sourceType,
                   Placed &destination, const Layout &destinationLayout,
                   ScalarType destinationType) {
  const List from = offsetsOf(sourceLayout), to = offsetsOf(destinationLayout);
  ASSERT_EQ(from.size(), to.size());
  const int ws = TarselNumerics::bitCount(sourceType);
  const int wd = TarselNumerics::bitCount(destinationType);
  const bool isSigned = !TarselNumerics::isUnsignedInteger(sourceType);
  for (std::size_t i = 0; i < from.size(); ++i) {
    const int64_t sourceBit = source.byteOffset * 8 + from[i] * ws;
    const int64_t destinationBit = destination.byteOffset * 8 + to[i] * wd;
    if (ws >= 8 && wd >= 8) {
      for (int b = 0; b < ws; b += 8)
        writeBits(destination.buffer, destinationBit + b, 8,
                  readBits(source.buffer, sourceBit + b, 8));
      continue;
    }
    unsigned value = readBits(source.buffer, sourceBit, ws);
    if (isSigned && ws < 8 && (value >> (ws - 1)) & 1u)
      value |= 0xFFu << ws;
    writeBits(destination.buffer, destinationBit, wd, value & 0xFFu);
  }
}

// 24 elements each. The first group can be read (no negative reach).
const std::vector<Layout> sourceLayouts = {
    {"dense [2,3,4]", {2, 3, 4}, {12, 4, 1}, {}},
    {"dense [24]", {24}, {1}, {}},
    {"permuted dense [2,3,4]", {2, 3, 4}, {1, 2, 6}, {}},
    {"transposed [4,3,2]", {4, 3, 2}, {1, 4, 12}, {}},
    {"rows with gaps [2,3,4]", {2, 3, 4}, {32, 8, 1}, {}},
    {"inner stride 3 [2,3,4]", {2, 3, 4}, {12, 1, 3}, {}},
    {"column-strided [6,4]", {6, 4}, {1, 8}, {}},
    {"strided [24]", {24}, {2}, {}},
    {"broadcast-free unit dimension [1,24]", {1, 24}, {100, 1}, {}},
    {"interleaved [8,3]", {8, 3}, {12, 4}, {4, 1}},
    {"interleaved padded [8,3]", {8, 3}, {16, 4}, {4, 1}},
    {"interleaved middle [2,3,4]", {2, 3, 4}, {12, 12, 3}, {1, 3, 1}},
    {"interleaved inner padded [3,8]", {3, 8}, {20, 8}, {1, 4}},
    {"rows of 8 with byte-aligned gaps [3,8]", {3, 8}, {16, 1}, {}},
};
const std::vector<Layout> destinationOnlyLayouts = {
    {"reversed rows [4,6]", {4, 6}, {-6, 1}, {}},
    {"reversed [24]", {24}, {-1}, {}},
};

std::vector<Layout> destinationLayouts() {
  std::vector<Layout> all = sourceLayouts;
  all.insert(all.end(), destinationOnlyLayouts.begin(), destinationOnlyLayouts.end());
  return all;
}

// Copies between every pair of layouts and compares the whole destination
// buffer with the reference, so bits outside the destination's elements
// must stay as they were.
void checkAllLayoutPairs(ScalarType sourceType, ScalarType destinationType) {
  uint32_t seed = 1;
  for (const Layout &from : sourceLayouts)
    for (const Layout &to : destinationLayouts()) {
      SCOPED_TRACE(std::string(TarselNumerics::name(sourceType)) + " " + from.name + " -> " +
                   std::string(TarselNumerics::name(destinationType)) + " " + to.name);
      const Placed source = place(from, sourceType, seed++);
      Placed destination = place(to, destinationType, seed++);
      Placed expected = destination;
      referenceCopy(source, from, sourceType, expected, to, destinationType);
      writeView(destination, to, destinationType).copyElements(readView(source, from, sourceType));
      EXPECT_EQ(destination.buffer, expected.buffer);
    }
}

TEST(ElementCopying, WholeByteTypesAcrossLayouts) {
  for (ScalarType type : {ScalarType::float32, ScalarType::uint8, ScalarType::int16,
                          ScalarType::float64, ScalarType::cfloat64})
    checkAllLayoutPairs(type, type);
}

TEST(ElementCopying, PackedTypesAcrossLayouts) {
  const std::pair<ScalarType, ScalarType> pairs[] = {
      {ScalarType::uint4, ScalarType::uint4}, {ScalarType::int2, ScalarType::int2},
      {ScalarType::uint1, ScalarType::uint1}, {ScalarType::int3, ScalarType::int3},
      {ScalarType::int4, ScalarType::int2},   {ScalarType::uint2, ScalarType::int7},
      {ScalarType::float4e2m1fn, ScalarType::float4e2m1fn}};
  for (auto [from, to] : pairs)
    checkAllLayoutPairs(from, to);
}

TEST(ElementCopying, PackingAndUnpackingAcrossLayouts) {
  const std::pair<ScalarType, ScalarType> pairs[] = {
      {ScalarType::uint8, ScalarType::uint4}, {ScalarType::int8, ScalarType::int2},
      {ScalarType::uint8, ScalarType::uint3}, {ScalarType::int8, ScalarType::float4e2m1fn},
      {ScalarType::int4, ScalarType::int8},   {ScalarType::uint4, ScalarType::int8},
      {ScalarType::int2, ScalarType::uint8},  {ScalarType::uint2, ScalarType::uint8},
      {ScalarType::int5, ScalarType::int8},   {ScalarType::float4e2m1fn, ScalarType::uint8}};
  for (auto [from, to] : pairs)
    checkAllLayoutPairs(from, to);
}

// Contiguous packing and unpacking of every count up to a few bytes, so
// each final partial byte is exercised.
TEST(ElementCopying, DensePackingOfEveryLength) {
  const std::pair<ScalarType, ScalarType> pairs[] = {
      {ScalarType::uint8, ScalarType::uint2}, {ScalarType::int8, ScalarType::int4},
      {ScalarType::int2, ScalarType::int8},   {ScalarType::uint4, ScalarType::uint8},
      {ScalarType::int4, ScalarType::int8},   {ScalarType::uint2, ScalarType::uint8},
      {ScalarType::uint2, ScalarType::uint2}};
  for (auto [from, to] : pairs)
    for (int64_t n = 1; n <= 13; ++n) {
      SCOPED_TRACE(std::string(TarselNumerics::name(from)) + " -> " +
                   std::string(TarselNumerics::name(to)) + " n=" + std::to_string(n));
      const Layout layout{"dense", {n}, {1}, {}};
      const Placed source = place(layout, from, static_cast<uint32_t>(n));
      Placed destination = place(layout, to, static_cast<uint32_t>(100 + n));
      Placed expected = destination;
      referenceCopy(source, layout, from, expected, layout, to);
      writeView(destination, layout, to).copyElements(readView(source, layout, from));
      EXPECT_EQ(destination.buffer, expected.buffer);
    }
}

// Layouts large enough for the parallel and blocked paths (hundreds of KiB),
// with extents that leave partial tiles and partial 4 × 4 blocks.
const std::vector<std::pair<Layout, Layout>> largeLayoutPairs = {
    {{"dense [300,1000]", {300, 1000}, {1000, 1}, {}}, {"dense [300000]", {300000}, {1}, {}}},
    {{"transposed [517,1031]", {517, 1031}, {1, 517}, {}}, {"dense [517,1031]", {517, 1031}, {1031, 1}, {}}},
    {{"dense [517,1031]", {517, 1031}, {1031, 1}, {}}, {"transposed [517,1031]", {517, 1031}, {1, 517}, {}}},
    {{"transposed batch [3,130,261]", {3, 130, 261}, {130 * 261, 1, 130}, {}},
     {"dense [3,130,261]", {3, 130, 261}, {130 * 261, 261, 1}, {}}},
    {{"rows with gaps [700,400]", {700, 400}, {512, 1}, {}}, {"rows with gaps [700,400]", {700, 400}, {512, 1}, {}}},
    {{"column-strided [640,420]", {640, 420}, {1, 1280}, {}}, {"rows with gaps [640,420]", {640, 420}, {448, 1}, {}}},
    {{"interleaved [1024,300]", {1024, 300}, {1200, 4}, {4, 1}}, {"dense [1024,300]", {1024, 300}, {300, 1}, {}}},
};

// Large copies give the same bytes as the reference with one worker and
// with many: the parallel split and the blocked transposes change nothing.
TEST(ElementCopying, LargeCopiesAreTheSameOnOneAndManyWorkers) {
  Executor one(1), many(16);
  const std::vector<std::pair<ScalarType, ScalarType>> types = {
      {ScalarType::uint8, ScalarType::uint8},     {ScalarType::float16, ScalarType::float16},
      {ScalarType::float32, ScalarType::float32}, {ScalarType::float64, ScalarType::float64},
      {ScalarType::cfloat64, ScalarType::cfloat64}, {ScalarType::int4, ScalarType::int4},
      {ScalarType::uint8, ScalarType::uint4},
  };
  uint32_t seed = 7;
  for (const auto &[from, to] : largeLayoutPairs)
    for (const auto &[sourceType, destinationType] : types) {
      const Placed source = place(from, sourceType, seed);
      const Placed before = place(to, destinationType, seed + 1);
      Placed expected = before;
      referenceCopy(source, from, sourceType, expected, to, destinationType);
      for (Executor *pool : {&one, &many}) {
        SCOPED_TRACE(std::string(TarselNumerics::name(sourceType)) + " " + from.name + " -> " + to.name + " on " +
                     std::to_string(pool->threadCount()) + " workers");
        Placed destination = before;
        ParallelExecutorScope scope(*pool);
        writeView(destination, to, destinationType).copyElements(readView(source, from, sourceType));
        EXPECT_TRUE(destination.buffer == expected.buffer);
      }
    }
}

TEST(ElementCopying, TransposingCopyPairsRowMajorOrders) {
  std::vector<float> source = {0, 1, 2, 3, 4, 5};
  std::vector<float> destination(6, -1);
  NDArrayMutableRawView to(std::as_writable_bytes(std::span(destination)), 0, ScalarType::float32,
                           List{3, 2}, List{1, 3});
  to.copyElements(NDArrayRawView(std::as_bytes(std::span(source)), 0, ScalarType::float32,
                                 List{2, 3}, List{3, 1}));
  // Destination element (i, j) sits at i + 3j and receives source element
  // 2i + j.
  EXPECT_EQ(destination, (std::vector<float>{0, 2, 4, 1, 3, 5}));
}

TEST(ElementCopying, EqualLayoutsWithGapsLeaveTheGapsAlone) {
  std::vector<float> source = {1, 2, -7, -7, 3, 4};
  std::vector<float> destination = {0, 0, 9, 9, 0, 0};
  NDArrayMutableRawView to(std::as_writable_bytes(std::span(destination)), 0, ScalarType::float32,
                           List{2, 2}, List{4, 1});
  to.copyElements(NDArrayRawView(std::as_bytes(std::span(source)), 0, ScalarType::float32,
                                 List{2, 2}, List{4, 1}));
  EXPECT_EQ(destination, (std::vector<float>{1, 2, 9, 9, 3, 4}));
}

TEST(ElementCopying, EqualInterleavedPackedLayoutsCopyTheLastBlockWhole) {
  // uint4 [8, 3] in blocks of 4 rows: 24 elements in 12 bytes.
  Bytes source(12), destination(12, std::byte{0});
  for (std::size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<std::byte>(0x11 * (i % 15 + 1));
  NDArrayMutableRawView to(std::span<std::byte>(destination), 0, ScalarType::uint4, List{8, 3},
                           List{12, 4}, InterleaveLayout{0, 4});
  to.copyElements(NDArrayRawView(std::span<const std::byte>(source), 0, ScalarType::uint4,
                                 List{8, 3}, List{12, 4}, InterleaveLayout{0, 4}));
  EXPECT_EQ(destination, source);
}

TEST(ElementCopying, UnpackingSignExtendsOrMasks) {
  const Bytes packed = bytes({0xF7});
  for (auto [type, first, second] :
       {std::tuple{ScalarType::int4, 7, -1}, std::tuple{ScalarType::uint4, 7, 15}}) {
    SCOPED_TRACE(TarselNumerics::name(type));
    Bytes out(2);
    const ScalarType outType = type == ScalarType::int4 ? ScalarType::int8 : ScalarType::uint8;
    NDArrayMutableRawView(std::span<std::byte>(out), 0, outType, List{2})
        .copyElements(NDArrayRawView(std::span<const std::byte>(packed), 0, type, List{2}));
    EXPECT_EQ(static_cast<int>(outType == ScalarType::int8 ? static_cast<int8_t>(out[0])
                                                            : static_cast<int>(out[0])),
              first);
    EXPECT_EQ(static_cast<int>(outType == ScalarType::int8 ? static_cast<int8_t>(out[1])
                                                            : static_cast<int>(out[1])),
              second);
  }
  // uint4 into int8 unpacks as well.
  Bytes out(2);
  NDArrayMutableRawView(std::span<std::byte>(out), 0, ScalarType::int8, List{2})
      .copyElements(NDArrayRawView(std::span<const std::byte>(packed), 0, ScalarType::uint4,
                                   List{2}));
  EXPECT_EQ(out, bytes({7, 15}));
}

TEST(ElementCopying, PackingThreeUint8IntoUint2) {
  const Bytes values = bytes({1, 2, 3});
  const NDArrayRawView source(std::span<const std::byte>(values), 0, ScalarType::uint8, List{3});
  Bytes cleared = bytes({0x00});
  NDArrayMutableRawView(std::span<std::byte>(cleared), 0, ScalarType::uint2, List{3})
      .copyElements(source);
  EXPECT_EQ(cleared, bytes({0x39}));
  // The two bits after the third element are not the view's and stay set.
  Bytes filled = bytes({0xC0});
  NDArrayMutableRawView(std::span<std::byte>(filled), 0, ScalarType::uint2, List{3})
      .copyElements(source);
  EXPECT_EQ(filled, bytes({0xF9}));
}

TEST(ElementCopying, PackingIntoAStridedViewKeepsTheNibblesBetween) {
  const Bytes values = bytes({0x1, 0x2, 0x3});
  Bytes out = bytes({0xAA, 0xAA, 0xAA});
  NDArrayMutableRawView(std::span<std::byte>(out), 0, ScalarType::int4, List{3}, List{2})
      .copyElements(NDArrayRawView(std::span<const std::byte>(values), 0, ScalarType::int8,
                                   List{3}));
  EXPECT_EQ(out, bytes({0xA1, 0xA2, 0xA3}));
}

TEST(ElementCopying, NarrowingPackedTypesKeepsTheLowBits) {
  // int4 elements 5, -3 (0xD), 6, -8 (0x8) into int2: 01, 01, 10, 00.
  const Bytes packed = bytes({0xD5, 0x86});
  Bytes out = bytes({0xFF});
  NDArrayMutableRawView(std::span<std::byte>(out), 0, ScalarType::int2, List{4})
      .copyElements(NDArrayRawView(std::span<const std::byte>(packed), 0, ScalarType::int4,
                                   List{4}));
  EXPECT_EQ(out, bytes({0b00'10'01'01}));
}

TEST(ElementCopying, Refusals) {
  Bytes a(64), b(64);
  auto source = [&](ScalarType type, List shape, List strides = {}) {
    return NDArrayRawView(std::span<const std::byte>(a), 32, type, shape, strides);
  };
  auto destination = [&](ScalarType type, List shape) {
    return NDArrayMutableRawView(std::span<std::byte>(b), 0, type, shape);
  };
  struct Case {
    const char *what;
    std::function<void()> copy;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"counts", [&] { destination(ScalarType::float32, {2, 3}).copyElements(source(ScalarType::float32, {5})); },
       "Source and destination must have matching element counts"},
      {"int8 into uint8", [&] { destination(ScalarType::uint8, {4}).copyElements(source(ScalarType::int8, {4})); },
       "copyElements requires matching scalar types; use bitwiseCopy(from:) for reinterpret casts"},
      {"bool into uint8", [&] { destination(ScalarType::uint8, {4}).copyElements(source(ScalarType::bool_, {4})); },
       "copyElements requires matching scalar types; use bitwiseCopy(from:) for reinterpret casts"},
      {"negative source strides", [&] { destination(ScalarType::float32, {2, 3}).copyElements(source(ScalarType::float32, {2, 3}, {-3, 1})); },
       "Can't make buffer over ndArray with negative strides. Use pointer directly"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorText(c.copy), c.error);
  }
  // Packing and unpacking only go through uint8 and int8.
  EXPECT_THROW(destination(ScalarType::float32, {4}).copyElements(source(ScalarType::uint4, {4})),
               TarselError);
  EXPECT_THROW(destination(ScalarType::uint4, {4}).copyElements(source(ScalarType::int16, {4})),
               TarselError);
  EXPECT_THROW(destination(ScalarType::uint4, {4}).copyElements(source(ScalarType::bool_, {4})),
               TarselError);
  EXPECT_EQ(b, Bytes(64));
}

TEST(ElementCopying, EmptyViewsCopyNothingAndRankZeroCopiesOne) {
  Bytes from(16, std::byte{7}), to(16, std::byte{1});
  NDArrayMutableRawView(std::span<std::byte>(to), 0, ScalarType::float32, List{0, 3})
      .copyElements(NDArrayRawView(std::span<const std::byte>(from), 0, ScalarType::float32,
                                   List{3, 0}));
  EXPECT_EQ(to, Bytes(16, std::byte{1}));

  NDArrayMutableRawView(std::span<std::byte>(to), 4, ScalarType::float32, List{})
      .copyElements(NDArrayRawView(std::span<const std::byte>(from), 0, ScalarType::float32,
                                   List{1, 1}));
  EXPECT_EQ(to, bytes({1, 1, 1, 1, 7, 7, 7, 7, 1, 1, 1, 1, 1, 1, 1, 1}));
}

} // namespace
