// The slice kernel: bounds normalisation, output shapes, the element copy
// (forward, backward, strided, packed), and refusals in both phases.

#include "tests/unit/TarselKernels/Layout/LayoutTestSupport.h"

#include "TarselRuntime/Kernels/Layout/SliceKernel.h"

#include <gtest/gtest.h>

namespace {

using namespace LayoutTests;

struct SliceLists {
  std::vector<int32_t> starts, ends, strides;
};

std::vector<SharedNDArray> sliceInputs(ArrayStore &store, const SharedNDArray &input, const SliceLists &lists) {
  return {input, store.array(ScalarType::int32, {int64_t(lists.starts.size())}, lists.starts),
          store.array(ScalarType::int32, {int64_t(lists.ends.size())}, lists.ends),
          store.array(ScalarType::int32, {int64_t(lists.strides.size())}, lists.strides)};
}

TEST(SliceKernelTest, OneDimensionalBoundsAndElements) {
  const struct {
    SliceLists lists;
    std::vector<int32_t> expected;
  } rows[] = {
      {{{1}, {4}, {1}}, {1, 2, 3}},
      {{{0}, {5}, {2}}, {0, 2, 4}},
      {{{-1}, {-6}, {-1}}, {4, 3, 2, 1, 0}},
      {{{4}, {-1}, {-1}}, {4, 3, 2, 1, 0}},
      {{{4}, {0}, {-2}}, {4, 2}},
      {{{3}, {-1}, {1}}, {3}},
      {{{0}, {100}, {1}}, {0, 1, 2, 3, 4}},
      {{{10}, {20}, {1}}, {}},
      {{{-100}, {2}, {1}}, {0, 1}},
      {{{1}, {-2}, {-1}}, {}}, // the end -2 counts from the end (3), above the start
  };
  for (const auto &row : rows) {
    ArrayStore store;
    const SharedNDArray input = store.array<int32_t>(ScalarType::int32, {5}, {0, 1, 2, 3, 4});
    const TypeInferenceRun type = runType("tarsel.slice", {arrayTypeRegister(ScalarType::int32, {5}),
                                                           arrayRegister(sliceInputs(store, input, row.lists)[1]),
                                                           arrayRegister(sliceInputs(store, input, row.lists)[2]),
                                                           arrayRegister(sliceInputs(store, input, row.lists)[3])});
    ASSERT_TRUE(type.outputs[0]) << type.refusal;
    const int64_t n = int64_t(row.expected.size());
    EXPECT_EQ(type.outputs[0]->shape(), std::vector<int64_t>{n});
    const SharedNDArray output = store.filled(ScalarType::int32, {n}, std::size_t(n * 4));
    ASSERT_EQ(runValue("tarsel.slice", sliceInputs(store, input, row.lists), output), "no error");
    EXPECT_EQ(valuesOf<int32_t>(output, std::size_t(n)), row.expected);
  }
}

TEST(SliceKernelTest, ManyDimensionsAgainstAReference) {
  const struct {
    ScalarType type;
    std::vector<int64_t> shape;
    SliceLists lists;
  } rows[] = {
      {ScalarType::float32, {4, 6}, {{1, 5}, {3, 0}, {1, -2}}},
      {ScalarType::cfloat64, {3, 4, 2}, {{-1, 0, 0}, {-4, 4, 2}, {-1, 3, 1}}},
      {ScalarType::bool_, {5, 3}, {{0, 0}, {5, 3}, {2, 1}}},
      {ScalarType::float16, {64, 70}, {{0, 1}, {64, 70}, {1, 1}}},
      {ScalarType::int64, {2, 3, 4}, {{0, 0, 0, 9}, {2, 3, 4, 9}, {1, 1, 1, 7}}},
  };
  for (const auto &row : rows) {
    const int64_t width = TarselNumerics::byteCount(row.type);
    const std::vector<std::byte> data = patternBytes(std::size_t(countOf(row.shape) * width));
    // Expected elements from the definition: positions start + o × stride
    // strictly before the normalised end.
    std::vector<int64_t> starts, ends, strides, outShape;
    for (std::size_t d = 0; d < row.shape.size(); ++d) {
      const int64_t n = row.shape[d], s = row.lists.strides[d];
      int64_t b = row.lists.starts[d], e = row.lists.ends[d];
      if (s > 0) {
        b = std::clamp<int64_t>(b < 0 ? b + n : b, 0, n);
        e = std::clamp<int64_t>(e < 0 ? e + n : e, 0, n);
      } else {
        b = std::clamp<int64_t>(b < 0 ? b + n : b, 0, n - 1);
        e = std::clamp<int64_t>(e < -1 ? e + n : e, -1, n - 1);
      }
      int64_t count = 0;
      for (int64_t t = b; s > 0 ? t < e : t > e; t += s)
        ++count;
      starts.push_back(b);
      strides.push_back(s);
      outShape.push_back(count);
    }
    std::vector<std::byte> expected;
    for (int64_t flat = 0; flat < countOf(outShape); ++flat) {
      const std::vector<int64_t> o = indexOf(flat, outShape);
      std::vector<int64_t> t(o.size());
      for (std::size_t d = 0; d < o.size(); ++d)
        t[d] = starts[d] + o[d] * strides[d];
      const std::byte *from = data.data() + flatOf(t, row.shape) * width;
      expected.insert(expected.end(), from, from + width);
    }
    forEachWorkerCount([&](std::size_t) {
      ArrayStore store;
      const SharedNDArray input = store.array(row.type, row.shape, data);
      const SharedNDArray output = store.filled(row.type, outShape, expected.size());
      ASSERT_EQ(runValue("tarsel.slice", sliceInputs(store, input, row.lists), output), "no error");
      EXPECT_EQ(bytesAt(output, expected.size()), expected) << TarselRuntime::formatIntList(row.shape);
    });
  }
}

TEST(SliceKernelTest, PackedElementsStartAtAnyBit) {
  // uint2 [7] holding 0 1 2 3 0 1 2; elements 1, 3 and 5 start at bits 2, 6
  // and 10.
  ArrayStore store;
  const SharedNDArray input = store.array<uint8_t>(ScalarType::uint2, {7}, {0b11100100, 0b00100100});
  const SharedNDArray output = store.filled(ScalarType::uint2, {3}, 1, std::byte{0});
  ASSERT_EQ(runValue("tarsel.slice", sliceInputs(store, input, {{1}, {7}, {2}}), output), "no error");
  // Their values 1, 3, 1 packed from bit 0.
  EXPECT_EQ(valuesOf<uint8_t>(output, 1)[0] & 0x3F, 0b011101);
}

TEST(SliceKernelTest, NegativeStrideOnAnEmptyDimensionReadsNothing) {
  ArrayStore store;
  const SharedNDArray input = store.array<float>(ScalarType::float32, {0, 3}, {});
  const SliceLists lists{{0, 0}, {0, 3}, {-1, 1}};
  const TypeInferenceRun type = runType(
      "tarsel.slice", {arrayTypeRegister(ScalarType::float32, {0, 3}), arrayRegister(sliceInputs(store, input, lists)[1]),
                       arrayRegister(sliceInputs(store, input, lists)[2]),
                       arrayRegister(sliceInputs(store, input, lists)[3])});
  ASSERT_TRUE(type.outputs[0]) << type.refusal;
  EXPECT_EQ(type.outputs[0]->shape(), (std::vector<int64_t>{0, 3}));
  const SharedNDArray output = store.filled(ScalarType::float32, {0, 3}, 4);
  EXPECT_EQ(runValue("tarsel.slice", sliceInputs(store, input, lists), output), "no error");
  const auto [starts, ends] = TarselRuntime::Layout::normalizeSliceBounds(std::vector<int64_t>{0}, std::vector<int64_t>{0},
                                                                          std::vector<int64_t>{0}, std::vector<int64_t>{-1});
  EXPECT_EQ(TarselRuntime::Layout::slicedShape(std::vector<int64_t>{0}, starts, ends, std::vector<int64_t>{-1}),
            std::vector<int64_t>{0});
}

TEST(SliceKernelTest, TypeInferenceShapes) {
  const struct {
    std::vector<int64_t> shape;
    SliceLists lists;
    std::vector<int64_t> expected;
  } rows[] = {
      {{-1, 6}, {{0, 1}, {2, 5}, {1, 2}}, {-1, 2}},
      {{}, {{}, {}, {}}, {}},
      {{5}, {{4}, {-1}, {-1}}, {5}},
  };
  for (const auto &row : rows) {
    ArrayStore store;
    const SharedNDArray dummy = store.array<float>(ScalarType::float32, {1}, {0});
    const std::vector<SharedNDArray> lists = sliceInputs(store, dummy, row.lists);
    const TypeInferenceRun run = runType("tarsel.slice", {arrayTypeRegister(ScalarType::cfloat16, row.shape),
                                                          arrayRegister(lists[1]), arrayRegister(lists[2]),
                                                          arrayRegister(lists[3])});
    ASSERT_TRUE(run.outputs[0]) << run.refusal;
    EXPECT_EQ(*run.outputs[0], TarselRuntime::NDArrayDescriptor(ScalarType::cfloat16, row.expected));
  }
}

TEST(SliceKernelTest, RefusalsInBothPhases) {
  const struct {
    const char *what;
    SliceLists lists;
    std::string message;
  } rows[] = {
      {"zero stride past the rank", {{0, 0, 0}, {2, 3, 0}, {1, 1, 0}},
       "Strides cannot contain zeros, but found zero at index 2."},
      {"zero stride", {{0, 0}, {2, 3}, {0, 1}}, "Strides cannot contain zeros, but found zero at index 0."},
      {"short starts", {{0}, {2, 3}, {1, 1}}, "Expected starts to have at least 2 entries, but it has 1."},
      {"short ends", {{0, 0}, {2}, {1, 1}}, "Expected ends to have at least 2 entries, but it has 1."},
      {"short strides", {{0, 0}, {2, 3}, {1}}, "Expected strides to have at least 2 entries, but it has 1."},
  };
  for (const auto &row : rows) {
    ArrayStore store;
    const SharedNDArray input = store.array<float>(ScalarType::float32, {2, 3}, {1, 2, 3, 4, 5, 6});
    const std::vector<SharedNDArray> inputs = sliceInputs(store, input, row.lists);
    const SharedNDArray output = store.filled(ScalarType::float32, {2, 3}, 24);
    EXPECT_EQ(runValue("tarsel.slice", inputs, output), row.message) << row.what;
    EXPECT_EQ(bytesAt(output, 24), std::vector<std::byte>(24, std::byte{0xAB})) << row.what;
    const TypeInferenceRun run =
        runType("tarsel.slice", {arrayTypeRegister(ScalarType::float32, {2, 3}), arrayRegister(inputs[1]),
                                 arrayRegister(inputs[2]), arrayRegister(inputs[3])});
    EXPECT_EQ(run.refusal, row.message) << row.what;
  }
  ArrayStore store;
  const SharedNDArray input = store.array<float>(ScalarType::float32, {2, 3}, {1, 2, 3, 4, 5, 6});
  const std::vector<SharedNDArray> whole = sliceInputs(store, input, {{0, 0}, {2, 3}, {1, 1}});
  EXPECT_EQ(runValue("tarsel.slice", whole, store.filled(ScalarType::float32, {2, 2}, 16)),
            "Expected output at index 0 to have shape [2, 3], but it has shape [2, 2].");
  EXPECT_EQ(runValue("tarsel.slice",
                     {input, store.array<int64_t>(ScalarType::int64, {2}, {0, 0}), whole[2], whole[3]},
                     store.filled(ScalarType::float32, {2, 3}, 24)),
            "Expected input at index 1 to have scalar type int32, but it has scalar type int64.");
  EXPECT_EQ(runType("tarsel.slice", {arrayTypeRegister(ScalarType::float32, {2, 3}), arrayRegister(whole[1]),
                                     arrayTypeRegister(ScalarType::int32, {2}), arrayRegister(whole[3])})
                .refusal,
            "Expected ends parameter at index 2.");
  EXPECT_EQ(runType("tarsel.slice", {typeRegister(TarselRuntime::OperandType::scalar(ScalarType::float32)),
                                     arrayRegister(whole[1]), arrayRegister(whole[2]), arrayRegister(whole[3])})
                .refusal,
            "Expected tensor input at index 0.");
  EXPECT_EQ(runType("tarsel.slice", {arrayTypeRegister(ScalarType::float32, {2, 3})}).refusal,
            "Expected 4 inputs, but got 1.");
}

} // namespace
