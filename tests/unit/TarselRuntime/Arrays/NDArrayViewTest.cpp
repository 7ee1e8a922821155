#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <numeric>
#include <string>
#include <type_traits>
#include <vector>

using namespace TarselRuntime;
using TarselNumerics::ScalarType;
using TarselRuntimeTests::errorText;

namespace {

using List = std::vector<int64_t>;

TEST(NDArrayUnownedView, ConstructionChecksTheLayoutAgainstTheStorage) {
  struct Case {
    const char *what;
    List shape, strides, interleave;
    int64_t storageSize, byteOffset;
    std::string error; // empty: accepted
  };
  const std::vector<Case> cases = {
      {"exact fit", {2, 3}, {}, {}, 24, 0, ""},
      {"exact fit after offset", {2, 3}, {3, 1}, {}, 32, 8, ""},
      {"one byte short", {2, 3}, {}, {}, 23, 0,
       "Storage of size 23 is too small for layout of shape: [2, 3] and strides: [3, 1]"},
      {"offset pushes past the end", {2, 3}, {3, 1}, {}, 24, 4,
       "Storage of size 24 is too small for layout of shape: [2, 3] and strides: [3, 1]"},
      {"gaps count", {2, 2}, {4, 1}, {}, 23, 0,
       "Storage of size 23 is too small for layout of shape: [2, 2] and strides: [4, 1]"},
      {"negative stride reaching below the start", {2, 3}, {-3, 1}, {}, 24, 8,
       "Min offset of shape: [2, 3] and strides: [-3, 1] goes extends before the start of the "
       "storage"},
      {"negative stride with room below", {2, 3}, {-3, 1}, {}, 24, 12, ""},
      {"interleave count", {2, 3}, {}, {1}, 100, 0,
       "Interleave [1] must have same number of elements as shape [2, 3]"},
      {"strides count", {2, 3}, {1}, {}, 100, 0,
       "Strides [1] must have same number of elements as shape [2, 3]"},
      {"indivisible interleave", {6, 3}, {}, {4, 1}, 1000, 0,
       "Dimension 0 length 6 not divisible by interleave 4 is unsupported."},
      {"interleaved dense strides fit 96 bytes", {8, 3}, {}, {4, 1}, 96, 0, ""},
      {"interleaved dense strides need 96 bytes", {8, 3}, {}, {4, 1}, 95, 0,
       "Storage of size 95 is too small for layout of shape: [8, 3] and strides: [12, 4]"},
      {"no elements", {0, 3}, {3, 1}, {}, 0, 0, ""},
      {"rank 0", {}, {}, {}, 4, 0, ""},
      {"rank 0 without room", {}, {}, {}, 3, 0,
       "Storage of size 3 is too small for layout of shape: [] and strides: []"},
  };
  std::vector<std::byte> storage(1024);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string error = errorText([&] {
      NDArrayUnownedView(storage.data(), c.storageSize, c.byteOffset, ScalarType::float32, c.shape,
                         c.strides, c.interleave);
    });
    EXPECT_EQ(error, c.error.empty() ? "<no error>" : c.error);
  }
}

TEST(NDArrayUnownedView, DefaultsAndDerivedProperties) {
  std::vector<std::byte> storage(256);
  NDArrayUnownedView interleaved(storage.data(), 256, 16, ScalarType::float32, List{8, 3}, {},
                                 List{4, 1});
  EXPECT_EQ(interleaved.strides(), DimensionArray({12, 4}));
  EXPECT_EQ(interleaved.startAddress(), storage.data() + 16);
  EXPECT_FALSE(interleaved.hasTrivialInterleave());
  EXPECT_EQ(interleaved.interleaveLayout(), (InterleaveLayout{0, 4}));
  EXPECT_FALSE(interleaved.contiguousElements().has_value());
  EXPECT_EQ(interleaved.byteSpan().size(), 96u);
  EXPECT_EQ(interleaved.multiStorageBox(), nullptr);
  const NDArrayDescriptor descriptor = interleaved.descriptor();
  EXPECT_EQ(descriptor, NDArrayDescriptor(ScalarType::float32, {8, 3}, {}, {4, 1}, {0, 1}));

  NDArrayUnownedView plain(storage.data(), 256, 0, ScalarType::int16, List{2, 3});
  EXPECT_EQ(plain.interleave(), DimensionArray({1, 1}));
  EXPECT_EQ(plain.strides(), DimensionArray({3, 1}));
  ASSERT_TRUE(plain.contiguousElements().has_value());
  EXPECT_EQ(plain.contiguousElements()->size(), 12u);

  // Packed elements round up to whole bytes.
  NDArrayUnownedView packed(storage.data(), 256, 0, ScalarType::uint4, List{3});
  EXPECT_EQ(packed.contiguousElements()->size(), 2u);
  EXPECT_EQ(packed.byteSpan().size(), 2u);

  NDArrayUnownedView transposed(storage.data(), 256, 0, ScalarType::int16, List{2, 3}, List{1, 2});
  EXPECT_FALSE(transposed.contiguousElements().has_value());
  // Extent-1 dimensions may have any stride.
  NDArrayUnownedView column(storage.data(), 256, 0, ScalarType::int16, List{3, 1}, List{1, 7});
  EXPECT_TRUE(column.contiguousElements().has_value());
}

TEST(NDArrayUnownedView, ScalarCount) {
  std::vector<std::byte> storage(1024);
  auto count = [&](List shape) {
    return NDArrayUnownedView(storage.data(), 1024, 0, ScalarType::uint8, shape).scalarCount();
  };
  EXPECT_EQ(count({2, 3, 4}), 24);
  EXPECT_EQ(count({}), 1);
  EXPECT_EQ(count({2, 0}), 0);
}

TEST(NDArrayRawView, ByteSpanRefusesNegativeReachAndGapsAreIncluded) {
  std::vector<std::byte> storage(64);
  NDArrayRawView withGaps(std::span<const std::byte>(storage), 0, ScalarType::float32, List{2, 2},
                          List{4, 1});
  EXPECT_EQ(withGaps.bytes().data(), storage.data());
  EXPECT_EQ(withGaps.bytes().size(), 24u);

  NDArrayRawView reversed(std::span<const std::byte>(storage), 12, ScalarType::float32,
                          List{2, 3}, List{-3, 1});
  EXPECT_EQ(errorText([&] { reversed.bytes(); }),
            "Can't make buffer over ndArray with negative strides. Use pointer directly");

  NDArrayMutableRawView mutableReversed(std::span<std::byte>(storage), 12, ScalarType::float32,
                                        List{2, 3}, List{-3, 1});
  EXPECT_EQ(mutableReversed.storageByteCount(), 24);
  EXPECT_EQ(mutableReversed._start(), storage.data() + 12);
}

TEST(NDArrayRawView, StorageByteCount) {
  std::vector<std::byte> storage(256);
  auto bytes = [&](ScalarType type, List shape, List strides, List interleave = {}) {
    return NDArrayMutableRawView(NDArrayUnownedView(storage.data(), 256, 0, type, shape, strides,
                                                    interleave))
        .storageByteCount();
  };
  EXPECT_EQ(bytes(ScalarType::float64, {}, {}), 8);
  EXPECT_EQ(bytes(ScalarType::cfloat64, {}, {}), 16);
  EXPECT_EQ(bytes(ScalarType::float32, {2, 2}, {4, 1}), 24);
  EXPECT_EQ(bytes(ScalarType::float32, {8, 3}, {}, {4, 1}), 96);
  EXPECT_EQ(bytes(ScalarType::uint4, {2, 3}, {4, 1}), 4); // 7 elements of 4 bits
  EXPECT_EQ(bytes(ScalarType::float32, {0, 3}, {3, 1}), 0);
}

// One conversion of a raw view of a given scalar type to a typed view.
struct Conversion {
  ScalarType scalarType;
  std::function<void(const NDArrayRawView &)> convert;
  std::string error; // empty: accepted
};

template <class T> std::function<void(const NDArrayRawView &)> readAs() {
  return [](const NDArrayRawView &raw) { raw.view<T>(); };
}

TEST(NDArrayTypedView, ElementTypeCheck) {
  using PlatformInt = std::conditional_t<std::is_same_v<int64_t, long>, long long, long>;
  using TarselNumerics::Complex;
  using TarselNumerics::Float8;
  const std::vector<Conversion> cases = {
      {ScalarType::bool_, readAs<bool>(), ""},
      {ScalarType::bool_, readAs<uint8_t>(), ""},
      {ScalarType::uint8, readAs<bool>(), "Type Bool does not match scalar type UInt8"},
      {ScalarType::uint4, readAs<uint8_t>(), ""},
      {ScalarType::uint1, readAs<uint8_t>(), ""},
      {ScalarType::uint4, readAs<int8_t>(), "Type Int8 does not match scalar type UInt8"},
      {ScalarType::int4, readAs<int8_t>(), ""},
      {ScalarType::int64, readAs<int64_t>(), ""},
      {ScalarType::int64, readAs<PlatformInt>(), ""},
      {ScalarType::int32, readAs<int64_t>(), "Type Int64 does not match scalar type Int32"},
      {ScalarType::int32, readAs<PlatformInt>(), "Type Int does not match scalar type Int32"},
      {ScalarType::int64, readAs<int32_t>(), "Type Int32 does not match scalar type Int64"},
      {ScalarType::uint64, readAs<int64_t>(), "Type Int64 does not match scalar type UInt64"},
      {ScalarType::bfloat16, readAs<_Float16>(),
       "Type Float16 does not match scalar type BFloat16"},
      {ScalarType::float16, readAs<TarselNumerics::BFloat16>(),
       "Type BFloat16 does not match scalar type Float16"},
      {ScalarType::cfloat32, readAs<double>(),
       "Type Double does not match scalar type Complex<Float>"},
      {ScalarType::cfloat32, readAs<Complex<float>>(), ""},
      {ScalarType::float32, readAs<float>(), ""},
      {ScalarType::float8e8m0fn, readAs<Float8<TarselNumerics::E8M0FNSpec>>(), ""},
      {ScalarType::float8e5m2, readAs<Float8<TarselNumerics::E4M3FNSpec>>(),
       "Type Float8<E4M3FNSpec> does not match scalar type Float8<E5M2Spec>"},
      {ScalarType::float4e2m1fn, readAs<TarselNumerics::Float4<TarselNumerics::E2M1FNSpec>>(),
       ""},
      {ScalarType::int128, readAs<__int128>(), "Type Int128 does not match scalar type int128"},
  };
  std::array<std::byte, 64> storage{};
  for (const Conversion &c : cases) {
    SCOPED_TRACE(TarselNumerics::name(c.scalarType));
    const NDArrayRawView raw(std::span<const std::byte>(storage), 0, c.scalarType, List{2});
    EXPECT_EQ(errorText([&] { c.convert(raw); }), c.error.empty() ? "<no error>" : c.error);
  }
  EXPECT_TRUE(scalarTypeMatches<PlatformInt>(ScalarType::int64));
  EXPECT_FALSE(scalarTypeMatches<unsigned __int128>(ScalarType::uint128));
}

TEST(NDArrayTypedView, InterleavedLayoutsAreRefusedAfterTheTypeCheck) {
  std::vector<std::byte> storage(256);
  const NDArrayUnownedView interleaved(storage.data(), 256, 0, ScalarType::float32, List{2, 4},
                                       {}, List{1, 2});
  const std::string interleaveError =
      "Raw view must have trivial interleave to be converted to typed view";
  const NDArrayMutableRawView mutableRaw(interleaved);
  EXPECT_EQ(errorText([&] { mutableRaw.view<float>(); }), interleaveError);
  EXPECT_EQ(errorText([&] { mutableRaw.view<int32_t>(); }),
            "Type Int32 does not match scalar type Float");
  // Typed access uses plain strides, so read-only typed views refuse the
  // layout as well.
  const NDArrayRawView raw(interleaved);
  EXPECT_EQ(errorText([&] { raw.view<float>(); }), interleaveError);
  EXPECT_EQ(errorText([&] { NDArrayView<float>{interleaved}; }), interleaveError);
  EXPECT_EQ(errorText([&] { NDArrayMutableView<float>{interleaved}; }), interleaveError);
}

TEST(NDArrayTypedView, ViewsMadeForAKernelRefuseWithAKernelErrorNamingIt) {
  using TarselRuntimeTests::kernelRefusal;
  std::vector<std::byte> storage(256);
  const NDArrayUnownedView interleaved(storage.data(), 256, 0, ScalarType::float32, List{2, 4},
                                       {}, List{1, 2});
  const NDArrayUnownedView plain(storage.data(), 256, 0, ScalarType::float32, List{2, 4});
  const std::string interleaveError =
      "Raw view must have trivial interleave to be converted to typed view";
  const std::string typeError = "Type Int32 does not match scalar type Float";
  const NDArrayRawView raw(plain);
  const NDArrayMutableRawView mutableRaw(plain);
  // The same texts as the array checks, the element type checked first.
  EXPECT_EQ(kernelRefusal("tarsel.add", [&] { raw.view<int32_t>("tarsel.add"); }), typeError);
  EXPECT_EQ(kernelRefusal("tarsel.sub", [&] { mutableRaw.view<int32_t>("tarsel.sub"); }), typeError);
  EXPECT_EQ(kernelRefusal("tarsel.mul", [&] { NDArrayView<float>("tarsel.mul", interleaved); }),
            interleaveError);
  EXPECT_EQ(kernelRefusal("tarsel.mul", [&] { NDArrayMutableView<float>("tarsel.mul", interleaved); }),
            interleaveError);
  EXPECT_EQ(kernelRefusal("tarsel.mul", [&] { NDArrayMutableView<int32_t>("tarsel.mul", interleaved); }),
            typeError);
  EXPECT_EQ(kernelRefusal("tarsel.cast",
                          [&] { checkElementTypeMatches("tarsel.cast", ScalarType::int128, ElementTypeID::Int128, 16); }),
            "Type Int128 does not match scalar type int128");
  try {
    raw.view<double>("tarsel.divide");
    ADD_FAILURE() << "no error";
  } catch (const KernelError &error) {
    EXPECT_STREQ(error.what(),
                 "Kernel tarsel.divide invoked with invalid parameters. Type Double does not match "
                 "scalar type Float");
  }
  // Matching views are made as before.
  EXPECT_EQ(raw.view<float>("tarsel.add")._start(), reinterpret_cast<const float *>(storage.data()));
  EXPECT_EQ(mutableRaw.view<float>("tarsel.add")._start(), reinterpret_cast<float *>(storage.data()));
}

TEST(NDArrayTypedView, ViewOverSpan) {
  std::vector<float> values(6);
  std::iota(values.begin(), values.end(), 1.0f);
  const NDArrayView<float> view(std::span<const float>(values), List{2, 3});
  EXPECT_EQ(view._view().scalarType(), ScalarType::float32);
  EXPECT_EQ(view.rank(), 2);
  EXPECT_EQ(view._start(), values.data());
  ASSERT_TRUE(view.contiguousElements().has_value());
  EXPECT_EQ(view.contiguousElements()->data(), values.data());
  EXPECT_EQ(view.contiguousElements()->size(), 6u);

  // A transposed view: element (i, j) lies at i + 2j.
  const NDArrayView<float> transposed(std::span<const float>(values), List{3, 2}, List{1, 3});
  EXPECT_FALSE(transposed.isContiguous());
  EXPECT_FALSE(transposed.contiguousElements().has_value());
  const float element = transposed.withUnsafePointer(
      [](const float *start, std::span<const int64_t> shape, std::span<const int64_t> strides) {
        EXPECT_EQ(shape[0], 3);
        return start[2 * strides[0] + 1 * strides[1]]; // element (2, 1)
      });
  EXPECT_EQ(element, 6.0f);

  EXPECT_EQ(errorText([&] { NDArrayView<float>(std::span<const float>(values), List{7}); }),
            "Storage of size 24 is too small for layout of shape: [7] and strides: [1]");
}

TEST(NDArrayTypedView, MutableViewWritesThroughContiguousElements) {
  std::vector<int16_t> values(6, 0);
  NDArrayMutableView<int16_t> view(std::span<int16_t>(values), List{3, 2});
  EXPECT_EQ(view.scalarCount(), 6);
  std::optional<std::span<int16_t>> elements = view._contiguousElements();
  ASSERT_TRUE(elements.has_value());
  (*elements)[4] = 42;
  EXPECT_EQ(values[4], 42);
  EXPECT_EQ(view.readView()._start(), values.data());
}

TEST(NDArrayTypedView, ContiguousElementsRequireAlignment) {
  alignas(8) std::array<std::byte, 32> storage{};
  const NDArrayRawView aligned(std::span<const std::byte>(storage), 2, ScalarType::int16, List{4});
  EXPECT_TRUE(aligned.view<int16_t>().contiguousElements().has_value());
  const NDArrayRawView misaligned(std::span<const std::byte>(storage), 1, ScalarType::int16,
                                  List{4});
  EXPECT_FALSE(misaligned.view<int16_t>().contiguousElements().has_value());
}

TEST(NDArrayTypedView, PackedElementsAreViewedAsTheirBytes) {
  std::array<std::byte, 4> storage{};
  const NDArrayRawView raw(std::span<const std::byte>(storage), 0, ScalarType::uint4, List{5});
  std::optional<std::span<const uint8_t>> bytes = raw.view<uint8_t>().contiguousElements();
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->size(), 3u); // five 4-bit elements in three bytes
}

} // namespace
