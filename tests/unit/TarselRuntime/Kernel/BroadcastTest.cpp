#include "TarselRuntime/Kernel/Broadcast.h"

#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Kernel/IndexedAccess.h"
#include "TarselRuntime/Support/KernelError.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace TarselRuntime;
using TarselRuntimeTests::list;
using TarselRuntimeTests::refusal;

namespace {

using Shape = std::vector<int64_t>;

// ---- broadcastShapes ----------------------------------------------------

TEST(BroadcastShapes, ResultsOfShapesThatBroadcast) {
  struct Case {
    Shape lhs, rhs, expected;
  };
  const Case cases[] = {
      {{2, 3}, {3}, {2, 3}},
      {{4, 1, 5}, {3, 1}, {4, 3, 5}},
      {{}, {2, 2}, {2, 2}},
      {{2, 2}, {}, {2, 2}},
      {{}, {}, {}},
      {{0, 3}, {0, 3}, {0, 3}},
      // An empty dimension against 1 stays empty, whichever side it is on.
      {{0}, {1}, {0}},
      {{1}, {0}, {0}},
      {{2, 1}, {1, 0}, {2, 0}},
      {{0, 1, 4}, {3, 1}, {0, 3, 4}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(list(broadcastShapes("tarsel.add", c.lhs, c.rhs)), c.expected)
        << formatIntList(c.lhs) << " with " << formatIntList(c.rhs);
}

TEST(BroadcastShapes, SlicesOfLongerListsBroadcastAlike) {
  // The batch dimensions of two matrix shapes.
  const Shape lhs{4, 1, 7, 8}, rhs{3, 8, 9};
  EXPECT_EQ(list(broadcastShapes("tarsel.matmul", std::span(lhs).first(2),
                                 std::span(rhs).first(1))),
            (Shape{4, 3}));
}

TEST(BroadcastShapes, MismatchThrowsKernelErrorWithBothShapes) {
  struct Case {
    Shape lhs, rhs;
    const char *message;
  };
  const Case cases[] = {
      {{2, 3}, {4}, "Cannot broadcast shapes [2, 3] and [4]"},
      {{0}, {5}, "Cannot broadcast shapes [0] and [5]"},
      {{2, 3, 4}, {5, 1, 1}, "Cannot broadcast shapes [2, 3, 4] and [5, 1, 1]"},
  };
  for (const Case &c : cases) {
    try {
      broadcastShapes("tarsel.add", c.lhs, c.rhs);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const KernelError &error) {
      EXPECT_EQ(error.kernelName(), "tarsel.add");
      ASSERT_NE(error.invalidParametersMessage(), nullptr);
      EXPECT_EQ(*error.invalidParametersMessage(), c.message);
    }
  }
  try {
    broadcastShapes("tarsel.add", Shape{2, 3}, Shape{4});
  } catch (const KernelError &error) {
    EXPECT_STREQ(error.what(), "Kernel tarsel.add invoked with invalid parameters. Cannot "
                               "broadcast shapes [2, 3] and [4]");
  }
}

// ---- stretched views ----------------------------------------------------

TEST(BroadcastView, StridesOfStretchedDimensionsAreZero) {
  struct Case {
    Shape shape, strides, target, expected;
  };
  const Case cases[] = {
      {{3}, {1}, {2, 3}, {0, 1}},
      {{2, 1}, {1, 1}, {2, 4}, {1, 0}},
      {{}, {}, {2, 2}, {0, 0}},
      {{2, 3}, {3, 1}, {2, 3}, {3, 1}},
      // An empty dimension stays empty.
      {{0, 1}, {1, 1}, {0, 5}, {1, 0}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(list(broadcastStrides(c.shape, c.strides, c.target)), c.expected)
        << formatIntList(c.shape) << " to " << formatIntList(c.target);
}

TEST(BroadcastView, RefusesTargetsTheViewDoesNotFit) {
  const Shape shape{2, 3}, strides{3, 1};
  EXPECT_EQ(refusal([&] { broadcastStrides(shape, strides, Shape{3}); }),
            "Cannot broadcast shape [2, 3] to shape [3] of lower rank");
  EXPECT_EQ(refusal([&] { broadcastStrides(shape, strides, Shape{4, 3}); }),
            "Cannot broadcast dim 0 to 4");
  // Nothing can stretch an empty dimension to 1: its elements do not exist.
  EXPECT_EQ(refusal([&] { broadcastStrides(Shape{0}, Shape{1}, Shape{1}); }),
            "Cannot broadcast dim 0 to 1");
}

TEST(BroadcastView, TypedViewReadsTheSourceWithoutCopying) {
  std::vector<float> data{1.5f, 2.5f, 3.5f};
  const NDArrayRawView row(std::as_bytes(std::span(data)), 0, ScalarType::float32, Shape{3});
  const Shape target{2, 3};
  const float total = withBroadcastView<float>(row, target, [&](const NDArrayView<float> &view) {
    EXPECT_EQ(list(view._view().shape()), target);
    EXPECT_EQ(list(view._view().strides()), (Shape{0, 1}));
    EXPECT_EQ(view._start(), data.data());
    float sum = 0;
    for (int64_t i = 0; i < 2; ++i)
      for (int64_t j = 0; j < 3; ++j) {
        EXPECT_EQ(scalarAt(view, {i, j}), data[static_cast<std::size_t>(j)]);
        sum += scalarAt(view, {i, j});
      }
    return sum;
  });
  EXPECT_EQ(total, 15.0f);

  std::vector<int32_t> single{42};
  const NDArrayRawView scalar(std::as_bytes(std::span(single)), 0, ScalarType::int32, Shape{});
  withBroadcastView<int32_t>(scalar, Shape{2, 2}, [](const NDArrayView<int32_t> &view) {
    EXPECT_EQ(list(view._view().strides()), (Shape{0, 0}));
    for (int64_t i = 0; i < 2; ++i)
      for (int64_t j = 0; j < 2; ++j)
        EXPECT_EQ(scalarAt(view, {i, j}), 42);
  });
  // The element type is checked as for any typed view.
  EXPECT_EQ(refusal([&] { withBroadcastView<float>(scalar, Shape{2}, [](auto &&) {}); }),
            "Type Float does not match scalar type Int32");
}

// ---- the elementwise driver ---------------------------------------------

/// A float array over its own storage with arbitrary strides and offset,
/// filled with distinct values; slots outside the view hold a sentinel.
struct StridedFloats {
  static constexpr float sentinel = -777.0f;
  std::vector<float> storage;
  Shape shape, strides;
  int64_t offset; // in elements

  StridedFloats(Shape shape_, Shape strides_, float seed) : shape(shape_), strides(strides_) {
    if (strides.empty())
      strides = denseStrides(shape).toVector();
    int64_t low = 0, high = 0;
    for (std::size_t d = 0; d < shape.size(); ++d) {
      if (shape[d] == 0)
        continue;
      const int64_t reach = (shape[d] - 1) * strides[d];
      (reach < 0 ? low : high) += reach;
    }
    offset = -low;
    storage.assign(static_cast<std::size_t>(high - low + 1), sentinel);
    int64_t k = 0;
    forEachIndex(
        [&](int64_t slot) { storage[static_cast<std::size_t>(slot)] = seed + float(k++); });
  }

  /// Calls f(storage slot) for every element in row-major index order.
  template <class F> void forEachIndex(F &&f) const {
    for (int64_t extent : shape)
      if (extent == 0)
        return;
    Shape index(shape.size(), 0);
    for (;;) {
      f(offset + linearOffset(index, strides));
      std::size_t d = shape.size();
      for (;;) {
        if (d == 0)
          return;
        --d;
        if (++index[d] < shape[d])
          break;
        index[d] = 0;
      }
    }
  }

  NDArrayUnownedView unowned() {
    return NDArrayUnownedView(reinterpret_cast<std::byte *>(storage.data()),
                              static_cast<int64_t>(storage.size() * sizeof(float)),
                              offset * int64_t(sizeof(float)), ScalarType::float32, shape,
                              strides);
  }
  NDArrayView<float> view() { return NDArrayView<float>(unowned()); }
  NDArrayMutableView<float> mutableView() { return NDArrayMutableView<float>(unowned()); }
};

/// The element of `input` that pairs with output index `index` under
/// broadcasting: missing and extent-1 dimensions read index 0.
float broadcastElement(const StridedFloats &input, const Shape &index) {
  const std::size_t lead = index.size() - input.shape.size();
  int64_t slot = input.offset;
  for (std::size_t d = 0; d < input.shape.size(); ++d)
    if (input.shape[d] != 1)
      slot += index[lead + d] * input.strides[d];
  return input.storage[static_cast<std::size_t>(slot)];
}

struct DriverCase {
  const char *name;
  Shape outShape, outStrides, lhsShape, lhsStrides, rhsShape, rhsStrides;
};

TEST(BroadcastElementwise, AgreesWithIndexByIndexBroadcastingForEveryLayout) {
  const DriverCase cases[] = {
      {"same shape dense", {2, 3, 4}, {}, {2, 3, 4}, {}, {2, 3, 4}, {}},
      {"row", {3, 4}, {}, {3, 4}, {}, {4}, {}},
      {"column", {3, 4}, {}, {3, 4}, {}, {3, 1}, {}},
      {"scalar", {5, 7}, {}, {5, 7}, {}, {}, {}},
      {"scalar on the left", {5, 7}, {}, {}, {}, {5, 7}, {}},
      {"outer product", {3, 4}, {}, {3, 1}, {}, {1, 4}, {}},
      {"transposed input", {4, 3}, {}, {4, 3}, {1, 4}, {4, 3}, {}},
      {"padded output rows", {3, 5}, {8, 1}, {3, 5}, {}, {5}, {}},
      {"transposed output", {3, 5}, {1, 3}, {3, 5}, {}, {3, 1}, {}},
      {"reversed input", {6}, {}, {6}, {-1}, {6}, {}},
      {"strided inner input", {10}, {}, {10}, {2}, {1}, {}},
      {"strided inner output", {10}, {3}, {10}, {}, {10}, {}},
      {"blocks and tail", {37}, {}, {37}, {}, {1}, {}},
      {"extent-1 dimensions", {1, 3, 1, 4}, {}, {3, 1, 4}, {}, {1, 1, 1, 4}, {}},
      {"six dimensions", {2, 1, 3, 2, 2, 3}, {}, {2, 1, 3, 2, 2, 3}, {}, {3, 1, 1, 3}, {}},
      {"twelve dimensions",
       {2, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 3},
       {},
       {2, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 3},
       {},
       {2, 1, 1, 1, 1, 1, 1, 1, 1, 3},
       {}},
      {"rank 0", {}, {}, {}, {}, {}, {}},
      {"single element of rank 2", {1, 1}, {}, {1, 1}, {5, 7}, {}, {}},
  };
  for (const DriverCase &c : cases) {
    SCOPED_TRACE(c.name);
    StridedFloats out(c.outShape, c.outStrides, 0.0f);
    StridedFloats lhs(c.lhsShape, c.lhsStrides, 100.0f);
    StridedFloats rhs(c.rhsShape, c.rhsStrides, 0.25f);
    std::fill(out.storage.begin(), out.storage.end(), StridedFloats::sentinel);
    broadcastElementwise(out.mutableView(), [](float a, float b) { return a * 2.0f + b; },
                         lhs.view(), rhs.view());

    std::vector<bool> written(out.storage.size(), false);
    Shape index(c.outShape.size(), 0);
    int64_t k = 0;
    out.forEachIndex([&](int64_t slot) {
      // Recover the index of the k-th element in row-major order.
      int64_t rest = k++;
      for (std::size_t d = c.outShape.size(); d-- > 0;) {
        index[d] = rest % c.outShape[d];
        rest /= c.outShape[d];
      }
      const float expected = broadcastElement(lhs, index) * 2.0f + broadcastElement(rhs, index);
      EXPECT_EQ(out.storage[static_cast<std::size_t>(slot)], expected)
          << "at " << formatIntList(index);
      written[static_cast<std::size_t>(slot)] = true;
    });
    for (std::size_t slot = 0; slot < out.storage.size(); ++slot)
      if (!written[slot]) {
        EXPECT_EQ(out.storage[slot], StridedFloats::sentinel) << "gap slot " << slot;
      }
  }
}

TEST(BroadcastElementwise, EmptyOutputReadsAndWritesNothing) {
  // The empty operands have no storage at all: any access would crash.
  const NDArrayView<float> empty(
      NDArrayUnownedView(nullptr, 0, 0, ScalarType::float32, Shape{0, 3}));
  std::vector<float> row{1, 2, 3};
  const NDArrayView<float> rowView(std::span<const float>(row), Shape{1, 3});
  const NDArrayMutableView<float> out(
      NDArrayUnownedView(nullptr, 0, 0, ScalarType::float32, Shape{0, 3}));
  auto mustNotRun = [](float, float) -> float {
    ADD_FAILURE() << "the operation ran on an empty output";
    return 0;
  };
  broadcastElementwise(out, mustNotRun, empty, rowView);
  broadcastElementwise(out, mustNotRun, rowView, empty);

  // [0, 1] against [1, 3] broadcasts to [0, 3]: nothing to compute either.
  const NDArrayView<float> emptyColumn(
      NDArrayUnownedView(nullptr, 0, 0, ScalarType::float32, Shape{0, 1}));
  broadcastElementwise(out, mustNotRun, emptyColumn, rowView);

  // An empty operand cannot feed a non-empty output.
  std::vector<float> one{0};
  const NDArrayMutableView<float> single(std::span<float>(one), Shape{1});
  const NDArrayView<float> emptyVector(
      NDArrayUnownedView(nullptr, 0, 0, ScalarType::float32, Shape{0}));
  EXPECT_EQ(refusal([&] { broadcastElementwise(single, mustNotRun, emptyVector, rowView); }),
            "Cannot broadcast shape [1, 3] to shape [1] of lower rank");
  const NDArrayView<float> oneView(std::span<const float>(one), Shape{1});
  EXPECT_EQ(refusal([&] { broadcastElementwise(single, mustNotRun, emptyVector, oneView); }),
            "Cannot broadcast dim 0 to 1");
}

TEST(BroadcastElementwise, RefusesInputsThatDoNotStretchToTheOutput) {
  std::vector<float> a(6), b(4), o(6);
  const NDArrayMutableView<float> out(std::span<float>(o), Shape{2, 3});
  const NDArrayView<float> lhs(std::span<const float>(a), Shape{2, 3});
  const NDArrayView<float> rhs(std::span<const float>(b), Shape{4});
  EXPECT_EQ(refusal([&] {
              broadcastElementwise(out, [](float x, float y) { return x + y; }, lhs, rhs);
            }),
            "Cannot broadcast dim 1 to 3");
}

TEST(BroadcastElementwise, OutputMayBeAnInput) {
  std::vector<int32_t> values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<int32_t> bias{10, 20, 30, 40};
  const NDArrayMutableView<int32_t> inout(std::span<int32_t>(values), Shape{3, 4});
  const NDArrayView<int32_t> biasView(std::span<const int32_t>(bias), Shape{4});
  broadcastElementwise(inout, [](int32_t x, int32_t y) { return x + y; }, inout.readView(),
                       biasView);
  EXPECT_EQ(values, (std::vector<int32_t>{11, 22, 33, 44, 15, 26, 37, 48, 19, 30, 41, 52}));
}

TEST(BroadcastElementwise, MixedElementTypesAndThreeInputs) {
  const std::vector<float> x{-1.0f, 0.5f, 2.0f, -3.0f, 4.0f, 0.0f};
  const std::vector<float> threshold{0.0f, 1.0f};
  NDArray flagArray(Shape{3, 2}, ScalarType::bool_);
  const NDArrayView<float> xView(std::span<const float>(x), Shape{3, 2});
  const NDArrayView<float> thresholdView(std::span<const float>(threshold), Shape{2});
  const NDArrayMutableView<bool> isAbove = flagArray.mutableView<bool>();
  broadcastElementwise(isAbove, [](float v, float t) { return v > t; }, xView, thresholdView);
  const bool expectedFlags[] = {false, false, true, false, true, false};
  for (int64_t i = 0; i < 6; ++i)
    EXPECT_EQ(scalarAt(isAbove, {i / 2, i % 2}), expectedFlags[i]) << i;

  // select(condition, x, fallback) with a scalar fallback: four operands.
  const std::vector<double> fallback{-9.0};
  std::vector<double> selected(6);
  broadcastElementwise(NDArrayMutableView<double>(std::span<double>(selected), Shape{3, 2}),
                       [](bool c, float v, double f) { return c ? double(v) : f; },
                       isAbove.readView(), xView,
                       NDArrayView<double>(std::span<const double>(fallback), Shape{}));
  EXPECT_EQ(selected, (std::vector<double>{-9.0, -9.0, 2.0, -9.0, 4.0, -9.0}));
}

TEST(BroadcastElementwise, BooleanBytesOtherThanOneReadAsTrue) {
  // Storage written by other code may hold any non-zero byte for true.
  std::vector<std::byte> bytes{std::byte{0}, std::byte{2}, std::byte{0xFF}, std::byte{1}};
  const NDArrayView<bool> flags(
      NDArrayUnownedView(bytes.data(), 4, 0, ScalarType::bool_, Shape{4}));
  const std::vector<int32_t> one{1};
  std::vector<int32_t> out(4, -1);
  broadcastElementwise(NDArrayMutableView<int32_t>(std::span<int32_t>(out), Shape{4}),
                       [](bool b, int32_t k) { return b ? k : 0; }, flags,
                       NDArrayView<int32_t>(std::span<const int32_t>(one), Shape{}));
  EXPECT_EQ(out, (std::vector<int32_t>{0, 1, 1, 1}));
}

TEST(BroadcastElementwise, PackedSubByteOperandsGoThroughTheBitPackingAccessors) {
  // int4 [2, 3] + int4 [3] -> int4 [2, 3]; elements are sign-extended nibbles.
  const int8_t lhsValues[] = {-8, -3, 0, 1, 5, 7};
  const int8_t rhsValues[] = {1, -2, 3};
  NDArray lhs(Shape{2, 3}, ScalarType::int4), rhs(Shape{3}, ScalarType::int4),
      out(Shape{2, 3}, ScalarType::int4);
  auto fill = [](NDArray &array, std::span<const int8_t> values) {
    const NDArrayMutableView<int8_t> view = array.mutableView<int8_t>();
    for (std::size_t i = 0; i < values.size(); ++i)
      storePackedElement(static_cast<uint8_t>(values[i]), static_cast<int64_t>(i),
                         ScalarType::int4,
                         std::span<std::byte>(reinterpret_cast<std::byte *>(view._start()),
                                              (values.size() * 4 + 7) / 8));
  };
  fill(lhs, lhsValues);
  fill(rhs, rhsValues);
  // Prefill the output with all ones so that every nibble must be written.
  std::memset(out.mutableView<int8_t>()._start(), 0xFF, 3);
  broadcastElementwise(out.mutableView<int8_t>(),
                       [](int8_t a, int8_t b) { return static_cast<int8_t>(a + b); },
                       lhs.view<int8_t>(), rhs.view<int8_t>());
  const int8_t expected[] = {-7, -5, 3, 2, 3, -6}; // 7 + 3 wraps to -6 in four bits
  const NDArrayView<int8_t> result = out.view<int8_t>();
  for (int64_t i = 0; i < 6; ++i)
    EXPECT_EQ(scalarAt(result, {i / 3, i % 3}), expected[i]) << i;

  // uint1 outputs: one bit each, neighbours kept.
  NDArray bits(Shape{10}, ScalarType::uint1);
  std::memset(bits.mutableView<uint8_t>()._start(), 0, 2);
  const std::vector<int32_t> numbers{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<int32_t> three{3};
  broadcastElementwise(bits.mutableView<uint8_t>(),
                       [](int32_t n, int32_t m) { return uint8_t(n % m == 0); },
                       NDArrayView<int32_t>(std::span<const int32_t>(numbers), Shape{10}),
                       NDArrayView<int32_t>(std::span<const int32_t>(three), Shape{}));
  const auto *packed = reinterpret_cast<const uint8_t *>(bits.view<uint8_t>()._start());
  EXPECT_EQ(packed[0], 0b01001001);
  EXPECT_EQ(packed[1] & 0b11, 0b10);
}

TEST(BroadcastElementwise, MisalignedOperandsAreReadByteWise) {
  // Floats starting one byte into their storage.
  std::vector<std::byte> block(1 + 4 * sizeof(float));
  const float values[] = {1.0f, 2.0f, 3.0f, 4.0f};
  std::memcpy(block.data() + 1, values, sizeof values);
  std::vector<std::byte> outBlock(1 + 4 * sizeof(float));
  const NDArrayMutableView<float> out(NDArrayUnownedView(
      outBlock.data(), int64_t(outBlock.size()), 1, ScalarType::float32, Shape{2, 2}));
  const std::vector<float> ten{10.0f};
  const NDArrayView<float> tenView(std::span<const float>(ten), Shape{});
  broadcastElementwise(
      out, [](float a, float b) { return a + b; },
      NDArrayView<float>(NDArrayUnownedView(block.data(), int64_t(block.size()), 1,
                                            ScalarType::float32, Shape{2, 2})),
      tenView);
  float results[4];
  std::memcpy(results, outBlock.data() + 1, sizeof results);
  EXPECT_EQ(std::vector<float>(results, results + 4), (std::vector<float>{11, 12, 13, 14}));
}

} // namespace
