#include "TarselRuntime/Kernel/Broadcast.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Kernel/IndexedAccess.h"
#include "TarselRuntime/Support/KernelError.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

using namespace TarselRuntime;
using TarselRuntimeTests::list;
using TarselRuntimeTests::kernelRefusal;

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
    EXPECT_EQ(list(broadcastStrides("tarsel.add", c.shape, c.strides, c.target)), c.expected)
        << formatIntList(c.shape) << " to " << formatIntList(c.target);
}

TEST(BroadcastView, RefusesTargetsTheViewDoesNotFit) {
  const Shape shape{2, 3}, strides{3, 1};
  // KernelErrors naming the kernel the caller passes in.
  EXPECT_EQ(kernelRefusal("tarsel.add", [&] { broadcastStrides("tarsel.add", shape, strides, Shape{3}); }),
            "Cannot broadcast shape [2, 3] to shape [3] of lower rank");
  EXPECT_EQ(kernelRefusal("tarsel.mul", [&] { broadcastStrides("tarsel.mul", shape, strides, Shape{4, 3}); }),
            "Cannot broadcast dim 0 to 4");
  // Nothing can stretch an empty dimension to 1: its elements do not exist.
  EXPECT_EQ(kernelRefusal("tarsel.add", [&] { broadcastStrides("tarsel.add", Shape{0}, Shape{1}, Shape{1}); }),
            "Cannot broadcast dim 0 to 1");
  try {
    broadcastStrides("tarsel.sub", shape, strides, Shape{4, 3});
    ADD_FAILURE() << "no error";
  } catch (const KernelError &error) {
    EXPECT_STREQ(error.what(), "Kernel tarsel.sub invoked with invalid parameters. Cannot broadcast dim 0 to 4");
  }
}

TEST(BroadcastView, TypedViewReadsTheSourceWithoutCopying) {
  std::vector<float> data{1.5f, 2.5f, 3.5f};
  const NDArrayRawView row(std::as_bytes(std::span(data)), 0, ScalarType::float32, Shape{3});
  const Shape target{2, 3};
  const float total = withBroadcastView<float>("tarsel.add", row, target, [&](const NDArrayView<float> &view) {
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
  withBroadcastView<int32_t>("tarsel.add", scalar, Shape{2, 2}, [](const NDArrayView<int32_t> &view) {
    EXPECT_EQ(list(view._view().strides()), (Shape{0, 0}));
    for (int64_t i = 0; i < 2; ++i)
      for (int64_t j = 0; j < 2; ++j)
        EXPECT_EQ(scalarAt(view, {i, j}), 42);
  });
  // The element type is checked as for any typed view made for a kernel.
  EXPECT_EQ(kernelRefusal("tarsel.pow",
                          [&] { withBroadcastView<float>("tarsel.pow", scalar, Shape{2}, [](auto &&) {}); }),
            "Type Float does not match scalar type Int32");
  // An interleaved source cannot be stretched.
  std::vector<float> grouped(8);
  const NDArrayUnownedView interleaved(reinterpret_cast<std::byte *>(grouped.data()), 32, 0,
                                       ScalarType::float32, Shape{2, 4}, {}, Shape{1, 2});
  EXPECT_EQ(kernelRefusal("tarsel.pow", [&] { broadcastView("tarsel.pow", interleaved, Shape{2, 4}); }),
            "Raw view must have trivial interleave to be converted to typed view");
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

/// Runs a*2+b through the driver for one case and compares every output
/// element with index-by-index broadcasting; slots outside the output keep
/// their sentinel.
void checkAgainstIndexByIndexBroadcasting(const DriverCase &c) {
  SCOPED_TRACE(c.name);
  StridedFloats out(c.outShape, c.outStrides, 0.0f);
  StridedFloats lhs(c.lhsShape, c.lhsStrides, 100.0f);
  StridedFloats rhs(c.rhsShape, c.rhsStrides, 0.25f);
  std::fill(out.storage.begin(), out.storage.end(), StridedFloats::sentinel);
  broadcastElementwise("tarsel.add", out.mutableView(), [](float a, float b) { return a * 2.0f + b; },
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
  for (const DriverCase &c : cases)
    checkAgainstIndexByIndexBroadcasting(c);
}

// Large arrays take the parallel split and, for strided inputs, the tiled
// gather with partial tiles at the edges; the values are the same whatever
// the worker count.
TEST(BroadcastElementwise, LargeArraysGiveTheSameValuesOnOneAndManyWorkers) {
  const DriverCase cases[] = {
      {"dense", {300, 1000}, {}, {300, 1000}, {}, {300, 1000}, {}},
      {"transposed input", {515, 700}, {}, {515, 700}, {1, 515}, {700}, {}},
      {"transposed batch", {3, 130, 261}, {}, {3, 130, 261}, {130 * 261, 1, 130}, {3, 1, 261}, {}},
      {"padded output rows, column input", {700, 400}, {512, 1}, {700, 400}, {}, {700, 1}, {}},
      {"one long strided run", {200000}, {}, {200000}, {3}, {1}, {}},
      {"transposed output", {640, 420}, {1, 640}, {640, 420}, {}, {420}, {}},
  };
  Executor one(1), many(16);
  for (Executor *pool : {&one, &many}) {
    SCOPED_TRACE(std::to_string(pool->threadCount()) + " workers");
    ParallelExecutorScope scope(*pool);
    for (const DriverCase &c : cases)
      checkAgainstIndexByIndexBroadcasting(c);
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
  broadcastElementwise("tarsel.add", out, mustNotRun, empty, rowView);
  broadcastElementwise("tarsel.add", out, mustNotRun, rowView, empty);

  // [0, 1] against [1, 3] broadcasts to [0, 3]: nothing to compute either.
  const NDArrayView<float> emptyColumn(
      NDArrayUnownedView(nullptr, 0, 0, ScalarType::float32, Shape{0, 1}));
  broadcastElementwise("tarsel.add", out, mustNotRun, emptyColumn, rowView);

  // An empty operand cannot feed a non-empty output.
  std::vector<float> one{0};
  const NDArrayMutableView<float> single(std::span<float>(one), Shape{1});
  const NDArrayView<float> emptyVector(
      NDArrayUnownedView(nullptr, 0, 0, ScalarType::float32, Shape{0}));
  EXPECT_EQ(kernelRefusal("tarsel.add",
                          [&] { broadcastElementwise("tarsel.add", single, mustNotRun, emptyVector, rowView); }),
            "Cannot broadcast shape [1, 3] to shape [1] of lower rank");
  const NDArrayView<float> oneView(std::span<const float>(one), Shape{1});
  EXPECT_EQ(kernelRefusal("tarsel.add",
                          [&] { broadcastElementwise("tarsel.add", single, mustNotRun, emptyVector, oneView); }),
            "Cannot broadcast dim 0 to 1");
}

TEST(BroadcastElementwise, RefusesInputsThatDoNotStretchToTheOutput) {
  std::vector<float> a(6), b(4), o(6);
  const NDArrayMutableView<float> out(std::span<float>(o), Shape{2, 3});
  const NDArrayView<float> lhs(std::span<const float>(a), Shape{2, 3});
  const NDArrayView<float> rhs(std::span<const float>(b), Shape{4});
  EXPECT_EQ(kernelRefusal("tarsel.maximum", [&] {
              broadcastElementwise("tarsel.maximum", out, [](float x, float y) { return x + y; }, lhs, rhs);
            }),
            "Cannot broadcast dim 1 to 3");
}

TEST(BroadcastElementwise, OutputMayBeAnInput) {
  std::vector<int32_t> values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<int32_t> bias{10, 20, 30, 40};
  const NDArrayMutableView<int32_t> inout(std::span<int32_t>(values), Shape{3, 4});
  const NDArrayView<int32_t> biasView(std::span<const int32_t>(bias), Shape{4});
  broadcastElementwise("tarsel.add", inout, [](int32_t x, int32_t y) { return x + y; }, inout.readView(),
                       biasView);
  EXPECT_EQ(values, (std::vector<int32_t>{11, 22, 33, 44, 15, 26, 37, 48, 19, 30, 41, 52}));
}

// ---- outputs that share storage with inputs --------------------------------

/// Where one operand lies in a shared block of bytes.
struct Placement {
  ScalarType type;
  int64_t byteOffset;
  Shape shape;
  Shape strides = {};
};

NDArrayUnownedView viewIn(std::vector<std::byte> &block, const Placement &p) {
  return NDArrayUnownedView(block.data(), int64_t(block.size()), p.byteOffset, p.type, p.shape,
                            p.strides);
}

/// The block's initial bytes: a pattern in which every whole-byte element
/// at any offset is distinct from its neighbours and no float is a NaN.
std::vector<std::byte> patternBlock(std::size_t size) {
  std::vector<std::byte> block(size);
  for (std::size_t i = 0; i < size; ++i)
    block[i] = std::byte((i * 37 + 11) % 61 + 1);
  return block;
}

/// Runs the driver twice from the same initial bytes: once with the output
/// and the inputs placed in one block, once with every operand in a block of
/// its own (at the same offsets). The shared block must end up exactly as
/// the separate output's block: every output element as with separate
/// storage, every other byte untouched.
template <class TOut, class... Ins, class Op>
void expectResultsOfSeparateStorage(std::size_t blockSize, const Placement &out, Op op,
                                    const std::array<Placement, sizeof...(Ins)> &ins) {
  const std::vector<std::byte> initial = patternBlock(blockSize);
  std::vector<std::byte> shared = initial;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    broadcastElementwise("tarsel.add", NDArrayMutableView<TOut>(viewIn(shared, out)), op,
                         NDArrayView<Ins>(viewIn(shared, ins[I]))...);
  }(std::index_sequence_for<Ins...>{});

  std::vector<std::byte> separateOut = initial;
  std::array<std::vector<std::byte>, sizeof...(Ins)> separateIns;
  separateIns.fill(initial);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    broadcastElementwise("tarsel.add", NDArrayMutableView<TOut>(viewIn(separateOut, out)), op,
                         NDArrayView<Ins>(viewIn(separateIns[I], ins[I]))...);
  }(std::index_sequence_for<Ins...>{});
  EXPECT_EQ(shared, separateOut);
}

TEST(BroadcastElementwise, PartlyOverlappingOutputsGiveTheResultsOfSeparateStorage) {
  const auto twicePlus = [](float a, float b) { return a * 2.0f + b; };
  const std::vector<float> seven{7.0f};
  // float32 into float32, 41 elements (blocks of 8 and a tail), the output
  // shifted by whole elements either way, also past a block's length.
  for (int64_t shift : {-12, -9, -8, -5, -1, 1, 2, 3, 7, 8, 9, 16}) {
    SCOPED_TRACE("float shift " + std::to_string(shift));
    const int64_t base = 64;
    expectResultsOfSeparateStorage<float, float, float>(
        512, {ScalarType::float32, base + 4 * shift, {41}}, twicePlus,
        {Placement{ScalarType::float32, base, {41}}, Placement{ScalarType::float32, 400, {}}});
  }
  // int8 into float32 (blocks of 16): the wider output over the narrower
  // input, starting before, inside and after its first byte.
  const auto widen = [](int8_t a, float b) { return float(a) - b; };
  for (int64_t outStart : {0, 12, 16, 20, 24, 28, 32, 44, 60}) {
    SCOPED_TRACE("int8 input at 32, float output at " + std::to_string(outStart));
    expectResultsOfSeparateStorage<float, int8_t, float>(
        512, {ScalarType::float32, outStart, {3, 13}}, widen,
        {Placement{ScalarType::int8, 32, {3, 13}}, Placement{ScalarType::float32, 400, {}}});
  }
  // float32 into int8: the narrower output inside the wider input.
  const auto narrow = [](float a, float b) { return int8_t(int(a + b) % 100); };
  for (int64_t outStart : {0, 31, 32, 33, 40, 100, 150}) {
    SCOPED_TRACE("float input at 32, int8 output at " + std::to_string(outStart));
    expectResultsOfSeparateStorage<int8_t, float, float>(
        512, {ScalarType::int8, outStart, {37}}, narrow,
        {Placement{ScalarType::float32, 32, {37}}, Placement{ScalarType::float32, 400, {}}});
  }
  // Both inputs overlap the output, one a row stretched over it.
  for (int64_t shift : {-3, 2, 5}) {
    SCOPED_TRACE("row and matrix, shift " + std::to_string(shift));
    expectResultsOfSeparateStorage<float, float, float>(
        512, {ScalarType::float32, 80 + 4 * shift, {5, 9}}, twicePlus,
        {Placement{ScalarType::float32, 80, {5, 9}}, Placement{ScalarType::float32, 96, {9}}});
  }
  // A strided output over a dense input, and a reversed input under a dense
  // output.
  for (int64_t shift : {-4, -1, 1, 3}) {
    SCOPED_TRACE("strided, shift " + std::to_string(shift));
    expectResultsOfSeparateStorage<float, float, float>(
        1024, {ScalarType::float32, 200 + 4 * shift, {4, 6}, {12, 2}}, twicePlus,
        {Placement{ScalarType::float32, 200, {4, 6}}, Placement{ScalarType::float32, 900, {}}});
    expectResultsOfSeparateStorage<float, float, float>(
        1024, {ScalarType::float32, 200 + 4 * shift, {30}}, twicePlus,
        {Placement{ScalarType::float32, 316, {30}, {-1}}, Placement{ScalarType::float32, 900, {}}});
  }
  // Packed int4 elements and misaligned floats go element by element
  // through the accessors; overlaps there give separate storage's results too.
  const auto addNibbles = [](int8_t a, int8_t b) { return int8_t(a + b); };
  for (int64_t outStart : {8, 9, 10, 11, 13}) {
    SCOPED_TRACE("int4 output at byte " + std::to_string(outStart));
    expectResultsOfSeparateStorage<int8_t, int8_t, int8_t>(
        64, {ScalarType::int4, outStart, {2, 9}}, addNibbles,
        {Placement{ScalarType::int4, 10, {2, 9}}, Placement{ScalarType::int4, 40, {9}}});
  }
  for (int64_t outStart : {61, 63, 65, 67}) {
    SCOPED_TRACE("misaligned float output at " + std::to_string(outStart));
    expectResultsOfSeparateStorage<float, float, float>(
        512, {ScalarType::float32, outStart, {20}}, twicePlus,
        {Placement{ScalarType::float32, 65, {20}}, Placement{ScalarType::float32, 400, {}}});
  }
}

TEST(BroadcastElementwise, TheOutputsOwnElementsAreUpdatedInPlaceWithoutACopy) {
  // The input is the output's elements, index for index: in place, as with
  // separate storage. A transposed view of the same bytes is not, and still
  // gives separate storage's results.
  std::vector<int32_t> values(36);
  std::iota(values.begin(), values.end(), 1);
  const NDArrayMutableView<int32_t> square(std::span<int32_t>(values), Shape{6, 6});
  const NDArrayView<int32_t> transposed(std::span<const int32_t>(values), Shape{6, 6}, Shape{1, 6});
  EXPECT_FALSE(detail::needsSeparateCopy(square._view(), square.readView()._view()));
  EXPECT_TRUE(detail::needsSeparateCopy(square._view(), transposed._view()));
  std::vector<int32_t> expected(36);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      expected[std::size_t(i * 6 + j)] = values[std::size_t(i * 6 + j)] * 10 + values[std::size_t(j * 6 + i)];
  broadcastElementwise("tarsel.add", square, [](int32_t a, int32_t b) { return a * 10 + b; },
                       square.readView(), transposed);
  EXPECT_EQ(values, expected);

  // Separate bytes, empty views and views that only touch need no copy.
  std::vector<float> block(16);
  const NDArrayMutableView<float> low(std::span<float>(block).first(8), Shape{8});
  const NDArrayView<float> high(std::span<const float>(block).subspan(8), Shape{8});
  const NDArrayView<float> none(NDArrayUnownedView(nullptr, 0, 0, ScalarType::float32, Shape{0}));
  EXPECT_FALSE(detail::needsSeparateCopy(low._view(), high._view()));
  EXPECT_FALSE(detail::needsSeparateCopy(low._view(), none._view()));
  // An output whose elements share positions (stride 0) is no longer the
  // input's own elements.
  const NDArrayMutableView<float> repeated(std::span<float>(block).first(1), Shape{4}, Shape{0});
  const NDArrayView<float> sameRepeated(std::span<const float>(block).first(1), Shape{4}, Shape{0});
  EXPECT_TRUE(detail::needsSeparateCopy(repeated._view(), sameRepeated._view()));
}

TEST(BroadcastElementwise, MixedElementTypesAndThreeInputs) {
  const std::vector<float> x{-1.0f, 0.5f, 2.0f, -3.0f, 4.0f, 0.0f};
  const std::vector<float> threshold{0.0f, 1.0f};
  NDArray flagArray(Shape{3, 2}, ScalarType::bool_);
  const NDArrayView<float> xView(std::span<const float>(x), Shape{3, 2});
  const NDArrayView<float> thresholdView(std::span<const float>(threshold), Shape{2});
  const NDArrayMutableView<bool> isAbove = flagArray.mutableView<bool>();
  broadcastElementwise("tarsel.greater", isAbove, [](float v, float t) { return v > t; }, xView, thresholdView);
  const bool expectedFlags[] = {false, false, true, false, true, false};
  for (int64_t i = 0; i < 6; ++i)
    EXPECT_EQ(scalarAt(isAbove, {i / 2, i % 2}), expectedFlags[i]) << i;

  // select(condition, x, fallback) with a scalar fallback: four operands.
  const std::vector<double> fallback{-9.0};
  std::vector<double> selected(6);
  broadcastElementwise("tarsel.where", NDArrayMutableView<double>(std::span<double>(selected), Shape{3, 2}),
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
  broadcastElementwise("tarsel.where", NDArrayMutableView<int32_t>(std::span<int32_t>(out), Shape{4}),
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
  broadcastElementwise("tarsel.add", out.mutableView<int8_t>(),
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
  broadcastElementwise("tarsel.modulo", bits.mutableView<uint8_t>(),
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
      "tarsel.add", out, [](float a, float b) { return a + b; },
      NDArrayView<float>(NDArrayUnownedView(block.data(), int64_t(block.size()), 1,
                                            ScalarType::float32, Shape{2, 2})),
      tenView);
  float results[4];
  std::memcpy(results, outBlock.data() + 1, sizeof results);
  EXPECT_EQ(std::vector<float>(results, results + 4), (std::vector<float>{11, 12, 13, 14}));
}

} // namespace
