#include "TarselRuntime/Arrays/NDArray.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"
#include "tests/unit/TarselRuntime/StaleMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace TarselRuntime;
using TarselNumerics::BFloat16;
using TarselNumerics::Float4E2M1FN;
using TarselRuntimeTests::errorText;
using TarselRuntimeTests::list;
using TarselRuntimeTests::firstNonzeroByte;
using TarselRuntimeTests::leaveStaleHeapBlocks;
using TarselRuntimeTests::storageOver;

namespace {

TEST(NDArray, NewArraysStoreFullListsAndTheLayoutsByteCount) {
  struct Case {
    std::vector<int64_t> shape;
    ScalarType type;
    std::vector<int64_t> strides;
    std::optional<InterleaveLayout> interleave;
    std::vector<int64_t> storedStrides, storedInterleave, storedOrdering;
    int64_t bytes, scalarCount;
  };
  const Case cases[] = {
      {{2, 3}, ScalarType::float32, {}, {}, {3, 1}, {1, 1}, {0, 1}, 24, 6},
      {{}, ScalarType::float32, {}, {}, {}, {}, {}, 4, 1},
      {{}, ScalarType::int2, {}, {}, {}, {}, {}, 1, 1},
      {{4, 0}, ScalarType::float32, {}, {}, {0, 0}, {1, 1}, {0, 1}, 0, 0},
      {{3, 2}, ScalarType::int8, {1, 3}, {}, {1, 3}, {1, 1}, {0, 1}, 6, 6},
      {{3}, ScalarType::uint4, {}, {}, {1}, {1}, {0}, 2, 3},
      {{8, 3}, ScalarType::float32, {}, InterleaveLayout{0, 4}, {12, 4}, {4, 1}, {0, 1}, 96, 24},
      {{2, 8, 3}, ScalarType::int8, {}, InterleaveLayout{1, 4}, {24, 12, 4}, {1, 4, 1}, {0, 1, 2},
       48, 48},
      {{1, 1, 1, 1, 1, 2}, ScalarType::uint8, {}, {}, {2, 2, 2, 2, 2, 1}, {1, 1, 1, 1, 1, 1},
       {0, 1, 2, 3, 4, 5}, 2, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(formatIntList(c.shape));
    NDArray array(c.shape, c.type, c.strides, c.interleave);
    EXPECT_EQ(array.scalarType(), c.type);
    EXPECT_EQ(list(array.shape()), c.shape);
    EXPECT_EQ(list(array.strides()), c.storedStrides);
    EXPECT_EQ(list(array.interleave()), c.storedInterleave);
    EXPECT_EQ(list(array.ordering()), c.storedOrdering);
    EXPECT_EQ(array.scalarCount(), c.scalarCount);
    EXPECT_EQ(array.storage().offset(), 0);
    EXPECT_EQ(array.storage().availableByteCount(), c.bytes);
    EXPECT_FALSE(array.storage().box()->hasDeallocationHook());
    EXPECT_EQ(array.interleaveLayout(), c.interleave);
    NDArrayLayout layout = array.layout();
    EXPECT_EQ(list(layout.strides()), c.storedStrides);
    EXPECT_EQ(layout.requiredByteCount(), c.bytes);
  }
}

TEST(NDArray, ArraysForDescriptorsHonourAlignmentsAndInterleave) {
  struct Case {
    NDArrayDescriptor descriptor;
    std::vector<int64_t> strides;
    int64_t bytes;
  };
  const Case cases[] = {
      {NDArrayDescriptor(ScalarType::float32, {2, 3}, {1, 8, 1}, {1, 1}, {0, 1}), {8, 1}, 64},
      {NDArrayDescriptor(ScalarType::float32, {8, 3}, {}, {4, 1}, {0, 1}), {12, 4}, 96},
      {NDArrayDescriptor(ScalarType::uint1, {3, 3}), {3, 1}, 2},
      {NDArrayDescriptor(ScalarType::int8, {2, 2}, {}, {1, 1}, {1, 0}), {2, 1}, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.descriptor.description());
    NDArray array(c.descriptor);
    EXPECT_EQ(list(array.strides()), c.strides);
    EXPECT_EQ(list(array.interleave()), c.descriptor.interleave());
    EXPECT_EQ(list(array.ordering()), c.descriptor.ordering());
    EXPECT_EQ(array.storage().availableByteCount(), c.bytes);
  }
}

TEST(NDArray, NewArraysShowOnlyZerosInPaddingAndUnusedBits) {
  struct Case {
    const char *what;
    int64_t bytes;
    std::function<NDArray()> make;
  };
  const Case cases[] = {
      // The second row starts 8 floats in; nothing follows its last element.
      {"rows padded by their strides", (8 + 3) * 4,
       [] { return NDArray({2, 3}, ScalarType::float32, {8, 1}); }},
      {"rows padded by alignments", 64,
       [] { return NDArray(NDArrayDescriptor(ScalarType::float32, {2, 3}, {1, 8, 1}, {1, 1}, {0, 1})); }},
      {"an odd count of 4-bit elements", 4, [] { return NDArray({7}, ScalarType::int4); }},
      {"bits past the last of nine 1-bit elements", 2,
       [] { return NDArray(NDArrayDescriptor(ScalarType::uint1, {3, 3})); }},
      {"an interleaved placement", 96,
       [] { return NDArray({8, 3}, ScalarType::float32, {}, InterleaveLayout{0, 4}); }},
  };
  for (const Case &c : cases) {
    leaveStaleHeapBlocks(static_cast<std::size_t>(c.bytes));
    const NDArray array = c.make();
    ASSERT_EQ(array.storage().availableByteCount(), c.bytes) << c.what;
    EXPECT_EQ(firstNonzeroByte(array.storage().bytesFromOffset().span()), std::nullopt) << c.what;
  }
}

TEST(NDArray, RefusesBrokenLayouts) {
  struct Case {
    const char *what;
    std::function<void()> make;
    std::string error;
  };
  const int64_t big = int64_t(1) << 40;
  const Case cases[] = {
      {"too few strides", [] { NDArray({2, 3}, ScalarType::float32, {1}); },
       "Strides and shape must have same number of elements."},
      {"indivisible interleave",
       [] { NDArray({8, 3}, ScalarType::float32, {}, InterleaveLayout{0, 3}); },
       "Dimension 0 length 8 not divisible by interleave 3 is unsupported."},
      {"interleave outside the rank",
       [] { NDArray({8, 3}, ScalarType::float32, {}, InterleaveLayout{2, 4}); },
       "Interleaved dimension 2 out of range for rank 2"},
      {"interleave factor 0", [] { NDArray({8}, ScalarType::float32, {}, InterleaveLayout{0, 0}); },
       "Interleaved dimension factor must be greater than 0, got 0"},
      {"dynamic descriptor", [] { NDArray(NDArrayDescriptor(ScalarType::int8, {-1, 2})); },
       "Cannot create NDArray layout from descriptor with dynamic shapes."},
      {"overflowing shape", [&] { NDArray({big, big}, ScalarType::float32); },
       "Array size computation overflows 64-bit integers."},
      {"overflowing strides", [&] { NDArray({4, 4}, ScalarType::float64, {int64_t(1) << 62, 1}); },
       "Array size computation overflows 64-bit integers."},
  };
  for (const Case &c : cases)
    EXPECT_EQ(errorText(c.make), c.error) << c.what;
  // Negative strides have no storage size.
  EXPECT_THROW(NDArray({3}, ScalarType::int8, {-1}), TarselError);
}

TEST(NDArray, StorageMustHoldTheLayout) {
  std::vector<std::byte> block(16);
  const NDArrayLayout layout(ScalarType::float32, {2, 2});
  NDArray fits(layout, storageOver(block, 0));
  EXPECT_EQ(fits.rawView()._view().startAddress(), block.data());
  EXPECT_EQ(errorText([&] { NDArray(layout, storageOver(block, 4)); }),
            "Storage size insufficient for tensor layout. Required: 16 bytes, provided: 12 bytes");
  EXPECT_EQ(errorText([&] { NDArray(layout, storageOver(block, -4)); }),
            "Storage offset -4 lies before the start of the buffer.");
}

TEST(NDArray, ViewsPointIntoTheStorageWithoutCopying) {
  std::vector<std::byte> block(64);
  NDArray array(NDArrayLayout(ScalarType::int16, {3, 2}, {1, 3}), storageOver(block, 8));
  NDArrayRawView view = array.rawView();
  EXPECT_EQ(view._view().storage().baseAddress, block.data());
  EXPECT_EQ(view._view().storage().offset, 8);
  EXPECT_EQ(std::vector<int64_t>(view.strides().begin(), view.strides().end()),
            (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(view._view().multiStorageBox(), nullptr);
  EXPECT_EQ(array.view<int16_t>()._start(), reinterpret_cast<int16_t *>(block.data() + 8));
  EXPECT_THROW(array.view<int32_t>(), TarselError);
}

TEST(NDArray, CopyOnWriteLeavesTheOtherCopyUnchanged) {
  NDArray original = NDArray::fromScalars<int32_t>({1, 2, 3, 4}, {2, 2});
  NDArray copy = original;
  EXPECT_EQ(copy.storage().box(), original.storage().box());

  NDArrayMutableView<int32_t> target = copy.mutableView<int32_t>();
  target._start()[3] = 40;
  EXPECT_NE(copy.storage().box(), original.storage().box());
  EXPECT_EQ(copy.storage().offset(), 0);
  EXPECT_EQ(original.view<int32_t>()._start()[3], 4);
  EXPECT_EQ(copy.view<int32_t>()._start()[0], 1);
  EXPECT_EQ(copy.view<int32_t>()._start()[3], 40);

  // A sole owner writes in place.
  std::byte *before = copy.storage().baseAddress();
  copy.mutableRawView()._start()[0] = std::byte{9};
  EXPECT_EQ(copy.storage().baseAddress(), before);
}

TEST(NDArray, CopyOnWriteCopiesTheWholeTailAfterTheOffset) {
  std::vector<std::byte> block(64);
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = std::byte(i);
  NDArray array(NDArrayLayout(ScalarType::uint8, {4}), storageOver(block, 16));
  NDArray other = array;
  array.makeStorageUnique();
  EXPECT_EQ(array.storage().offset(), 0);
  ASSERT_EQ(array.storage().availableByteCount(), 48);
  EXPECT_EQ(std::memcmp(array.storage().baseAddress(), block.data() + 16, 48), 0);
  EXPECT_EQ(other.storage().baseAddress(), block.data());
  EXPECT_EQ(list(array.shape()), (std::vector<int64_t>{4}));
}

TEST(NDArray, FillsFromScalarsByElementType) {
  NDArray ints = NDArray::fromScalars<int32_t>({7, -8, 9}, {3});
  EXPECT_EQ(ints.scalarType(), ScalarType::int32);
  EXPECT_EQ(ints.view<int32_t>()._start()[1], -8);

  NDArray halves = NDArray::fromScalars<_Float16>({_Float16(1.5)}, {});
  EXPECT_EQ(halves.scalarType(), ScalarType::float16);
  EXPECT_EQ(float(halves.view<_Float16>()._start()[0]), 1.5f);

  NDArray brains = NDArray::fromScalars<BFloat16>({BFloat16(2.0f), BFloat16(-1.0f)}, {2});
  EXPECT_EQ(brains.scalarType(), ScalarType::bfloat16);
  EXPECT_EQ(brains.view<BFloat16>()._start()[1].bitPattern(), BFloat16(-1.0f).bitPattern());

  EXPECT_EQ(NDArray::fromScalars<bool>({true}, {1}).scalarType(), ScalarType::bool_);
  EXPECT_EQ(NDArray::fromScalars<long long>({1}, {1}).scalarType(), ScalarType::int64);
  EXPECT_EQ(NDArray::fromScalars<uint16_t>({1}, {1}).scalarType(), ScalarType::uint16);
}

TEST(NDArray, PacksNarrowScalarsLowBitsFirst) {
  const Float4E2M1FN a(0.5f), b(1.0f), c(-2.0f);
  NDArray array = NDArray::fromScalars<Float4E2M1FN>({a, b, c}, {3});
  EXPECT_EQ(array.scalarType(), ScalarType::float4e2m1fn);
  ASSERT_EQ(array.storage().availableByteCount(), 2);
  const auto *bytes = reinterpret_cast<const uint8_t *>(array.storage().baseAddress());
  EXPECT_EQ(bytes[0], uint8_t(a.bitPattern() | (b.bitPattern() << 4)));
  EXPECT_EQ(bytes[1] & 0xF, c.bitPattern());
}

TEST(NDArray, ShortSequencesLeaveTheRestZeroAndLongOnesAreRefused) {
  leaveStaleHeapBlocks(4);
  NDArray partial = NDArray::fromScalars<int8_t>({5, 6}, {2, 2});
  EXPECT_EQ(partial.view<int8_t>()._start()[0], 5);
  EXPECT_EQ(partial.view<int8_t>()._start()[1], 6);
  EXPECT_EQ(partial.view<int8_t>()._start()[2], 0);
  EXPECT_EQ(partial.view<int8_t>()._start()[3], 0);
  // Three 4-bit elements: the fourth nibble stays zero.
  leaveStaleHeapBlocks(2);
  NDArray packed = NDArray::fromScalars<Float4E2M1FN>({Float4E2M1FN(1.0f)}, {3});
  const auto *nibbles = reinterpret_cast<const uint8_t *>(packed.storage().baseAddress());
  EXPECT_EQ(nibbles[0], Float4E2M1FN(1.0f).bitPattern());
  EXPECT_EQ(nibbles[1], 0);
  EXPECT_EQ(errorText([] { NDArray::fromScalars<int8_t>({1, 2, 3, 4, 5}, {2, 2}); }),
            "copyElements was called with a sequence larger than number of elements in the view.");
  EXPECT_EQ(errorText([] {
              NDArray::fromScalars<TarselNumerics::Complex<float>>({{1.0f, 2.0f}}, {1});
            }),
            "Creating NDArray with type Complex<Float> has no mapping to an NDArray.ScalarType");
  EXPECT_EQ(errorText([] { NDArray::fromScalars<__int128>({1}, {1}); }),
            "Creating NDArray with type Int128 has no mapping to an NDArray.ScalarType");
}

} // namespace
