#include "TarselRuntime/Kernel/IndexedAccess.h"

#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Arrays/NDArray.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <vector>

using namespace TarselRuntime;
using TarselRuntimeTests::refusal;

namespace {

using Shape = std::vector<int64_t>;

/// A typed view over `bytes` whose first element lies `byteOffset` bytes in.
template <class T>
NDArrayView<T> viewOver(std::vector<std::byte> &bytes, int64_t byteOffset, Shape shape,
                        Shape strides = {}) {
  return NDArrayView<T>(NDArrayUnownedView(bytes.data(), int64_t(bytes.size()), byteOffset,
                                           ScalarElementType<T>::scalarType, shape, strides));
}

template <class T> std::vector<std::byte> bytesOf(const std::vector<T> &values) {
  std::vector<std::byte> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

TEST(IndexedAccess, ElementOffsetFollowsTheStrides) {
  std::vector<float> data{0, 1, 2, 3, 4, 5, 6, 7};
  // Row-major [2, 3]: [1, 2] is offset 1×3 + 2 = 5; column-major: 1 + 2×2 = 5.
  const NDArrayView<float> rowMajor(std::span<const float>(data), Shape{2, 3});
  const NDArrayView<float> columnMajor(std::span<const float>(data), Shape{2, 3}, Shape{1, 2});
  EXPECT_EQ(scalarAt(rowMajor, {1, 2}), 5.0f);
  EXPECT_EQ(scalarAt(columnMajor, {1, 2}), 5.0f);
  EXPECT_EQ(scalarAt(rowMajor, {1, 0}), 3.0f);
  EXPECT_EQ(scalarAt(columnMajor, {1, 0}), 1.0f);
  EXPECT_EQ(scalarAt(columnMajor, {0, 2}), 4.0f);
}

TEST(IndexedAccess, StartsAtTheByteOffsetAndHonoursNegativeStrides) {
  std::vector<int32_t> words(16);
  for (int32_t i = 0; i < 16; ++i)
    words[static_cast<std::size_t>(i)] = 100 + i;
  std::vector<std::byte> bytes = bytesOf(words);
  // Byte offset 8 and index [1, 2] of a row-major [2, 3]: bytes 28 … 31.
  EXPECT_EQ(scalarAt(viewOver<int32_t>(bytes, 8, {2, 3}), {1, 2}), 107);
  // Stride −1 from byte offset 12: index [2] is at byte 4.
  EXPECT_EQ(scalarAt(viewOver<int32_t>(bytes, 12, {3}, {-1}), {2}), 101);
}

TEST(IndexedAccess, RankZeroReadsItsOnlyElement) {
  const std::vector<double> one{2.5};
  const NDArrayView<double> scalar(std::span<const double>(one), Shape{});
  EXPECT_EQ(scalarAt(scalar, std::span<const int64_t>()), 2.5);
  EXPECT_EQ(refusal([&] { scalarAt(scalar, {0}); }),
            "Index of rank 1 is not equal to tensor rank 0");
}

TEST(IndexedAccess, IndexChecksNameTheFirstFailingDimension) {
  std::vector<float> data(6);
  const NDArrayView<float> view(std::span<const float>(data), Shape{2, 3});
  struct Case {
    Shape index;
    const char *message;
  };
  const Case cases[] = {
      {{1}, "Index of rank 1 is not equal to tensor rank 2"},
      {{0, 0, 0}, "Index of rank 3 is not equal to tensor rank 2"},
      {{1, 3}, "Index 3 is out of bounds for dimension 1 with size 3"},
      {{2, 0}, "Index 2 is out of bounds for dimension 0 with size 2"},
      {{-1, 5}, "Index -1 is out of bounds for dimension 0 with size 2"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(refusal([&] { scalarAt(view, c.index); }), c.message);

  const NDArrayView<float> empty(std::span<const float>(data), Shape{2, 0});
  EXPECT_EQ(refusal([&] { scalarAt(empty, {0, 0}); }),
            "Index 0 is out of bounds for dimension 1 with size 0");
}

TEST(IndexedAccess, ElementsAreReturnedBitExact) {
  // The same 32 bits as uint32 and as int32.
  std::vector<uint32_t> allOnes{0xFFFFFFFFu};
  std::vector<int32_t> minusOne{-1};
  EXPECT_EQ(int64_t(scalarAt(NDArrayView<uint32_t>(std::span<const uint32_t>(allOnes), Shape{}),
                             std::span<const int64_t>())),
            4294967295);
  EXPECT_EQ(int64_t(scalarAt(NDArrayView<int32_t>(std::span<const int32_t>(minusOne), Shape{1}),
                             {0})),
            -1);

  // Complex<Float16>: the real part is in the lower-addressed half.
  std::vector<std::byte> bytes(4);
  const _Float16 re = 1.5, im = -2.0;
  std::memcpy(bytes.data(), &re, 2);
  std::memcpy(bytes.data() + 2, &im, 2);
  const auto z = scalarAt(viewOver<TarselNumerics::Complex<_Float16>>(bytes, 0, {1}), {0});
  EXPECT_EQ(float(z.realPart), 1.5f);
  EXPECT_EQ(float(z.imaginaryPart), -2.0f);

  // bfloat16 and float8 come back as their bit patterns.
  std::vector<std::byte> patterns{std::byte{0x80}, std::byte{0x3F}, std::byte{0x7C}};
  EXPECT_EQ(scalarAt(viewOver<TarselNumerics::BFloat16>(patterns, 0, {1}), {0}).bitPattern(),
            0x3F80);
  EXPECT_EQ(scalarAt(viewOver<TarselNumerics::Float8<TarselNumerics::E5M2Spec>>(patterns, 2, {1}),
                     {0})
                .bitPattern(),
            0x7C);
}

TEST(IndexedAccess, BooleanBytesOtherThanZeroReadAsTrue) {
  std::vector<std::byte> bytes{std::byte{0}, std::byte{1}, std::byte{0x40}};
  const NDArrayView<bool> flags = viewOver<bool>(bytes, 0, {3});
  EXPECT_FALSE(scalarAt(flags, {0}));
  EXPECT_TRUE(scalarAt(flags, {1}));
  EXPECT_TRUE(scalarAt(flags, {2}));
}

TEST(IndexedAccess, PackedElementsAreReadAndWrittenThroughTheirBits) {
  // int4 elements -8 … 7 packed two per byte, low nibble first.
  NDArray array(Shape{2, 3}, ScalarType::int4);
  std::memset(array.mutableView<int8_t>()._start(), 0, 3);
  const NDArrayMutableView<int8_t> view = array.mutableView<int8_t>();
  const int8_t values[] = {-8, 7, -1, 0, 3, -5};
  for (int64_t i = 0; i < 6; ++i)
    setScalarAt(view, {i / 3, i % 3}, values[i]);
  const auto *packed = reinterpret_cast<const uint8_t *>(view._start());
  EXPECT_EQ(packed[0], 0x78); // -8 low, 7 high
  EXPECT_EQ(packed[1], 0x0F); // -1 low, 0 high
  EXPECT_EQ(packed[2], 0xB3); // 3 low, -5 high
  for (int64_t i = 0; i < 6; ++i)
    EXPECT_EQ(scalarAt(view.readView(), {i / 3, i % 3}), values[i]) << i;

  // uint2 stays unsigned; float4 reads its 4-bit pattern.
  NDArray twoBits(Shape{4}, ScalarType::uint2);
  *reinterpret_cast<uint8_t *>(twoBits.mutableView<uint8_t>()._start()) = 0b11100100;
  for (int64_t i = 0; i < 4; ++i)
    EXPECT_EQ(scalarAt(twoBits.view<uint8_t>(), {i}), i);
  NDArray fp4(Shape{2}, ScalarType::float4e2m1fn);
  using Float4 = TarselNumerics::Float4<TarselNumerics::E2M1FNSpec>;
  *reinterpret_cast<uint8_t *>(fp4.mutableView<Float4>()._start()) = 0xA5;
  EXPECT_EQ(scalarAt(fp4.view<Float4>(), {0}).bitPattern(), 0x5);
  EXPECT_EQ(scalarAt(fp4.view<Float4>(), {1}).bitPattern(), 0xA);
}

TEST(IndexedAccess, ModifyWritesBackEvenWhenTheModificationThrows) {
  std::vector<int64_t> data{1, 2, 3, 4};
  const NDArrayMutableView<int64_t> view(std::span<int64_t>(data), Shape{2, 2});
  const int64_t index[] = {1, 0};
  EXPECT_EQ(modifyScalarAt(view, index, [](int64_t &v) { return v *= 10; }), 30);
  EXPECT_THROW(modifyScalarAt(view, index,
                              [](int64_t &v) {
                                v += 1;
                                throw std::runtime_error("stop");
                              }),
               std::runtime_error);
  EXPECT_EQ(data, (std::vector<int64_t>{1, 2, 31, 4}));
  // A bad index touches nothing.
  const int64_t outside[] = {2, 0};
  EXPECT_EQ(refusal([&] { modifyScalarAt(view, outside, [](int64_t &v) { v = 0; }); }),
            "Index 2 is out of bounds for dimension 0 with size 2");
  EXPECT_EQ(data, (std::vector<int64_t>{1, 2, 31, 4}));
}

TEST(IndexedAccess, FillFromASequenceInRowMajorOrder) {
  std::vector<float> data(4, -1.0f);
  const NDArrayMutableView<float> view(std::span<float>(data), Shape{2, 2});
  copyElementsFromSequence(view, std::views::iota(1, 4) |
                                     std::views::transform([](int i) { return float(i); }));
  EXPECT_EQ(data, (std::vector<float>{1, 2, 3, -1}));

  // Five values for four slots: all four written, then refused.
  std::fill(data.begin(), data.end(), -1.0f);
  EXPECT_EQ(refusal([&] {
              copyElementsFromSequence(view, std::views::iota(1, 6) |
                                                 std::views::transform(
                                                     [](int i) { return float(i); }));
            }),
            "copyElements was called with a sequence larger than number of elements in the view.");
  EXPECT_EQ(data, (std::vector<float>{1, 2, 3, 4}));

  // A column-major view is filled in its index order, not memory order.
  std::vector<int32_t> columns(6, 0);
  const NDArrayMutableView<int32_t> transposed(std::span<int32_t>(columns), Shape{2, 3},
                                               Shape{1, 2});
  copyElementsFromSequence(transposed, std::vector<int32_t>{1, 2, 3, 4, 5, 6});
  EXPECT_EQ(columns, (std::vector<int32_t>{1, 4, 2, 5, 3, 6}));

  // Many dimensions: every other slot of a rank-19 view.
  std::vector<int8_t> sparse(8, 0);
  Shape deepShape(19, 1), deepStrides(19, 1);
  deepShape[16] = 2;
  deepStrides[16] = 4;
  deepShape[18] = 2;
  deepStrides[18] = 2;
  const NDArrayMutableView<int8_t> deep(std::span<int8_t>(sparse), deepShape, deepStrides);
  copyElementsFromSequence(deep, std::vector<int8_t>{1, 2, 3, 4});
  EXPECT_EQ(sparse, (std::vector<int8_t>{1, 0, 2, 0, 3, 0, 4, 0}));
}

TEST(IndexedAccess, FillFromACollectionChecksItsLengthFirst) {
  std::vector<double> one{-1.0};
  const NDArrayMutableView<double> scalar(std::span<double>(one), Shape{});
  copyElementsFromCollection(scalar, std::vector<double>{7.0});
  EXPECT_EQ(one[0], 7.0);
  EXPECT_EQ(refusal([&] { copyElementsFromCollection(scalar, std::vector<double>{8.0, 9.0}); }),
            "copyElements was called with a collection that had more elements");
  EXPECT_EQ(one[0], 7.0);
  copyElementsFromCollection(scalar, std::vector<double>{});
  EXPECT_EQ(one[0], 7.0);

  // Padded rows: each row is one run; slots between rows keep their contents.
  std::vector<int16_t> padded(8, -1);
  const NDArrayMutableView<int16_t> rows(std::span<int16_t>(padded), Shape{2, 3}, Shape{4, 1});
  copyElementsFromCollection(rows, std::vector<int16_t>{1, 2, 3, 4, 5});
  EXPECT_EQ(padded, (std::vector<int16_t>{1, 2, 3, -1, 4, 5, -1, -1}));

  // Packed uint4 from a collection of bytes.
  NDArray nibbles(Shape{3}, ScalarType::uint4);
  std::memset(nibbles.mutableView<uint8_t>()._start(), 0xFF, 2);
  copyElementsFromCollection(nibbles.mutableView<uint8_t>(), std::vector<uint8_t>{1, 2, 3});
  const auto *packed = reinterpret_cast<const uint8_t *>(nibbles.view<uint8_t>()._start());
  EXPECT_EQ(packed[0], 0x21);
  EXPECT_EQ(packed[1], 0xF3);
}

TEST(IndexedAccess, ContiguousRunsFromAnIndex) {
  std::vector<int32_t> padded{0, 1, 2, 99, 3, 4, 5, 99};
  const NDArrayView<int32_t> rows(std::span<const int32_t>(padded), Shape{2, 3}, Shape{4, 1});
  Shape index{0, 1};
  std::span<const int32_t> run = contiguousElementsStartingAt(rows, index);
  EXPECT_EQ(std::vector<int32_t>(run.begin(), run.end()), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(index, (Shape{1, 0}));
  run = contiguousElementsStartingAt(rows, index);
  EXPECT_EQ(std::vector<int32_t>(run.begin(), run.end()), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_TRUE(contiguousElementsStartingAt(rows, index).empty());
}

TEST(IndexedAccess, SpannedElementCount) {
  struct Case {
    Shape shape, strides, interleave;
    int64_t expected;
  };
  const Case cases[] = {
      {{2, 3}, {3, 1}, {1, 1}, 6},
      {{2, 3}, {4, 1}, {1, 1}, 7},
      {{2, 0}, {3, 1}, {1, 1}, 0},
      {{}, {}, {}, 1},
      {{2, 3}, {4, 1}, {}, 7},
      {{4, 8}, {2, 8}, {1, 4}, 1 + 3 * 2 + 1 * 8},
  };
  for (const Case &c : cases)
    EXPECT_EQ(spannedElementCount(c.shape, c.strides, c.interleave), c.expected)
        << formatIntList(c.shape) << formatIntList(c.strides);
  EXPECT_EQ(refusal([] { spannedElementCount(Shape{2}, Shape{1}, Shape{0}); }),
            "Interleave factor 0 of dimension 0 must be at least 1.");
  EXPECT_EQ(refusal([] { spannedElementCount(Shape{3, 3}, Shape{INT64_MAX, 1}); }),
            "Array size computation overflows 64-bit integers.");
}

TEST(IndexedAccess, ElementTypeCheck) {
  checkElementTypeMatchesScalarType<float>(ScalarType::float32);
  checkElementTypeMatchesScalarType<int8_t>(ScalarType::int4);
  EXPECT_EQ(refusal([] { checkElementTypeMatchesScalarType<float>(ScalarType::int32); }),
            "Type Float does not match scalar type Int32");
}

TEST(IndexedAccess, ElementTypeCheckPassesTheWideIntegersForTheirOwnTypesOnly) {
  checkElementTypeMatchesScalarType<__int128>(ScalarType::int128);
  checkElementTypeMatchesScalarType<unsigned __int128>(ScalarType::uint128);
  checkElementTypeMatchesScalarType<unsigned __int128>("tarsel.relu", ScalarType::uint128);
  struct Case {
    std::function<void()> check;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[] { checkElementTypeMatchesScalarType<__int128>(ScalarType::uint128); },
       "Type Int128 does not match scalar type uint128"},
      {[] { checkElementTypeMatchesScalarType<unsigned __int128>(ScalarType::int128); },
       "Type UInt128 does not match scalar type int128"},
      {[] { checkElementTypeMatchesScalarType<__int128>(ScalarType::int64); },
       "Type Int128 does not match scalar type Int64"},
      {[] { checkElementTypeMatchesScalarType<int64_t>(ScalarType::int128); },
       "Type Int64 does not match scalar type int128"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(refusal(c.check), c.message);
  // Typed views still refuse them.
  EXPECT_FALSE(scalarTypeMatches<__int128>(ScalarType::int128));
}

TEST(IndexedAccess, ElementTypeCheckForAKernelNamesIt) {
  EXPECT_EQ(TarselRuntimeTests::kernelRefusal(
                "tarsel.round", [] { checkElementTypeMatchesScalarType<int16_t>("tarsel.round", ScalarType::float16); }),
            "Type Int16 does not match scalar type Float16");
  EXPECT_EQ(TarselRuntimeTests::kernelRefusal(
                "tarsel.abs", [] { checkElementTypeMatchesScalarType<__int128>("tarsel.abs", ScalarType::uint64); }),
            "Type Int128 does not match scalar type UInt64");
}

} // namespace
