// The broadcast kernels: broadcast_in_dims, broadcast_shapes and
// broadcast_to, values and refusals in both phases.

#include "tests/unit/TarselKernels/Layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace LayoutTests;

SharedNDArray u32(ArrayStore &store, const std::vector<uint32_t> &values) {
  return store.array(ScalarType::uint32, {int64_t(values.size())}, values);
}
SharedNDArray i32(ArrayStore &store, const std::vector<int32_t> &values) {
  return store.array(ScalarType::int32, {int64_t(values.size())}, values);
}

std::string inferred(const TypeInferenceRun &run) {
  if (run.refusal != "no error")
    return run.refusal;
  return TarselRuntime::formatIntList(run.outputs[0]->shape());
}

TEST(BroadcastKernelsTest, BroadcastInDimsTypeInference) {
  const struct {
    std::vector<int64_t> shape;
    std::vector<uint32_t> sizes;
    std::vector<int32_t> axes;
    std::string expected;
  } rows[] = {
      {{1, 5, 1}, {4, 3}, {0, 2}, "[4, 5, 3]"},
      {{2, 1}, {7}, {-1}, "[2, 7]"},
      {{1, 1, 1}, {4, 3}, {2, 0}, "[3, 1, 4]"},
      {{1, 1, 1}, {4, 3}, {1, 1}, "[1, 3, 1]"},
      {{2, 3}, {}, {}, "[2, 3]"},
      {{2, 3}, {4}, {2}, "Axis value 2 exceeds output shape bounds (2)"},
      {{2, 3}, {4}, {-2}, "[4, 3]"},
      {{2, 3}, {4}, {-3}, "Expected non-negative axes, but got -1 at index 0."},
      {{2, 3}, {4, 5}, {0}, "Expected sizes and axes to have the same length."},
  };
  for (const auto &row : rows) {
    ArrayStore store;
    EXPECT_EQ(inferred(runType("tarsel.broadcast_in_dims", {arrayTypeRegister(ScalarType::int8, row.shape),
                                                            arrayRegister(u32(store, row.sizes)),
                                                            arrayRegister(i32(store, row.axes))})),
              row.expected)
        << TarselRuntime::formatIntList(row.shape);
  }
  ArrayStore store;
  EXPECT_EQ(inferred(runType("tarsel.broadcast_in_dims", {arrayTypeRegister(ScalarType::int8, {1}),
                                                          arrayTypeRegister(ScalarType::uint32, {1}),
                                                          arrayRegister(i32(store, {0}))})),
            "Expected an NDArray input at index 1.");
  EXPECT_EQ(inferred(runType("tarsel.broadcast_in_dims",
                             {arrayTypeRegister(ScalarType::int8, {1}),
                              arrayRegister(store.array<float>(ScalarType::float32, {1}, {4})),
                              arrayRegister(i32(store, {0}))})),
            "Expected input at index 1 to have scalar type uint32, but it has scalar type float32.");
}

TEST(BroadcastKernelsTest, BroadcastInDimsValues) {
  forEachWorkerCount([](std::size_t) {
    ArrayStore store;
    const SharedNDArray input = store.array<float>(ScalarType::float32, {1, 5, 1}, {1, 2, 3, 4, 5});
    const SharedNDArray output = store.filled(ScalarType::float32, {4, 5, 3}, 240);
    ASSERT_EQ(runValue("tarsel.broadcast_in_dims", {input, u32(store, {4, 3}), i32(store, {0, 2})}, output),
              "no error");
    std::vector<float> expected;
    for (int i = 0; i < 4; ++i)
      for (float v : {1, 2, 3, 4, 5})
        for (int k = 0; k < 3; ++k)
          expected.push_back(v);
    EXPECT_EQ(valuesOf<float>(output, 60), expected);

    const SharedNDArray same = store.filled(ScalarType::float32, {1, 5, 1}, 20);
    ASSERT_EQ(runValue("tarsel.broadcast_in_dims", {input, u32(store, {}), i32(store, {})}, same), "no error");
    EXPECT_EQ(valuesOf<float>(same, 5), (std::vector<float>{1, 2, 3, 4, 5}));

    const SharedNDArray last = store.filled(ScalarType::float32, {1, 5, 2}, 40);
    ASSERT_EQ(runValue("tarsel.broadcast_in_dims", {input, u32(store, {2}), i32(store, {-1})}, last), "no error");
    EXPECT_EQ(valuesOf<float>(last, 10), (std::vector<float>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
  });
}

TEST(BroadcastKernelsTest, BroadcastInDimsValueRefusals) {
  const struct {
    const char *what;
    std::vector<uint32_t> sizes;
    std::vector<int32_t> axes;
    std::vector<int64_t> outputShape;
    std::string message;
  } rows[] = {
      {"decreasing", {3, 4}, {2, 0}, {4, 5, 3}, "Axes values should not decrease."},
      {"repeated", {3, 4}, {0, 0}, {4, 5, 3}, "Axes values should not decrease."},
      {"too many", {1, 1, 1, 1}, {0, 1, 2, 2}, {4, 5, 3}, "Expected axes to have between 1 and 3 elements, but it has 4."},
      {"below -r", {4}, {-4}, {4, 5, 3}, "Expected non-negative axes, but got -1 at index 0."},
      {"past the rank", {4}, {3}, {4, 5, 3}, "Axis value 3 exceeds input rank 3"},
      {"dimension not 1", {4}, {1}, {1, 4, 1}, "Expected input dimension 1 to be 1, but got 5."},
      {"lengths", {4}, {0, 2}, {4, 5, 3}, "Expected sizes and axes to have the same length."},
      {"output shape", {4, 3}, {0, 2}, {4, 5, 2},
       "Expected output at index 0 to have shape [4, 5, 3], but it has shape [4, 5, 2]."},
  };
  for (const auto &row : rows) {
    ArrayStore store;
    const SharedNDArray input = store.array<float>(ScalarType::float32, {1, 5, 1}, {1, 2, 3, 4, 5});
    const SharedNDArray output = store.filled(ScalarType::float32, row.outputShape, 4 * std::size_t(countOf(row.outputShape)));
    EXPECT_EQ(runValue("tarsel.broadcast_in_dims", {input, u32(store, row.sizes), i32(store, row.axes)}, output),
              row.message)
        << row.what;
    EXPECT_EQ(bytesAt(output, 16), std::vector<std::byte>(16, std::byte{0xAB})) << row.what;
  }
}

TEST(BroadcastKernelsTest, BroadcastShapes) {
  const struct {
    std::vector<uint32_t> a, b;
    std::string expected;
  } rows[] = {
      {{2, 1, 3}, {4, 1}, "[2, 4, 3]"},
      {{1, 7}, {5, 1}, "[5, 7]"},
      {{0}, {1}, "[0]"},
      {{1}, {0}, "[0]"},
      {{}, {3, 2}, "[3, 2]"},
      {{3}, {4}, "Invalid broadcasting indices: 3 vs 4"},
      {{2, 3}, {3, 3}, "Invalid broadcasting indices: 2 vs 3"},
  };
  for (const auto &row : rows) {
    ArrayStore store;
    const std::size_t w = std::max(row.a.size(), row.b.size());
    const SharedNDArray output = store.filled(ScalarType::uint32, {int64_t(w)}, 4 * w);
    const std::string refusal = runValue("tarsel.broadcast_shapes", {u32(store, row.a), u32(store, row.b)}, output);
    if (refusal != "no error") {
      EXPECT_EQ(refusal, row.expected);
      EXPECT_EQ(bytesAt(output, 4 * w), std::vector<std::byte>(4 * w, std::byte{0xAB})) << row.expected;
      continue;
    }
    const std::vector<uint32_t> values = valuesOf<uint32_t>(output, w);
    EXPECT_EQ(TarselRuntime::formatIntList(std::vector<int64_t>(values.begin(), values.end())), row.expected);
    // Type inference: the longer vector's length.
    EXPECT_EQ(inferred(runType("tarsel.broadcast_shapes", {arrayRegister(u32(store, row.a)),
                                                           arrayTypeRegister(ScalarType::uint32, {int64_t(row.b.size())})})),
              "[" + std::to_string(w) + "]");
  }
  ArrayStore store;
  // Two rank-0 inputs give [1].
  const SharedNDArray one = store.filled(ScalarType::uint32, {1}, 4);
  ASSERT_EQ(runValue("tarsel.broadcast_shapes",
                     {store.array<uint32_t>(ScalarType::uint32, {}, {5}), store.array<uint32_t>(ScalarType::uint32, {}, {6})},
                     one),
            "no error");
  EXPECT_EQ(valuesOf<uint32_t>(one, 1)[0], 1u);
  EXPECT_EQ(runValue("tarsel.broadcast_shapes", {u32(store, {2}), i32(store, {2})}, store.filled(ScalarType::uint32, {1}, 4)),
            "Expected input at index 1 to have scalar type uint32, but it has scalar type int32.");
  EXPECT_EQ(runValue("tarsel.broadcast_shapes", {u32(store, {2}), u32(store, {2})}, store.filled(ScalarType::int32, {1}, 4)),
            "Expected output at index 0 to have scalar type uint32, but it has scalar type int32.");
  EXPECT_EQ(runValue("tarsel.broadcast_shapes", {u32(store, {2, 2}), u32(store, {2})}, store.filled(ScalarType::uint32, {1}, 4)),
            "Expected output at index 0 to have shape [2], but it has shape [1].");
}

TEST(BroadcastKernelsTest, BroadcastTo) {
  forEachWorkerCount([](std::size_t) {
    ArrayStore store;
    const SharedNDArray input = store.array<int8_t>(ScalarType::int8, {3, 1}, {1, 2, 3});
    const SharedNDArray output = store.filled(ScalarType::int8, {2, 3, 4}, 24);
    ASSERT_EQ(runValue("tarsel.broadcast_to", {input, u32(store, {2, 3, 4})}, output), "no error");
    std::vector<int8_t> expected;
    for (int i = 0; i < 2; ++i)
      for (int8_t v : {1, 2, 3})
        for (int k = 0; k < 4; ++k)
          expected.push_back(v);
    EXPECT_EQ(valuesOf<int8_t>(output, 24), expected);

    const SharedNDArray row = store.array<int8_t>(ScalarType::int8, {3}, {4, 5, 6});
    const SharedNDArray lifted = store.filled(ScalarType::int8, {1, 3}, 3);
    ASSERT_EQ(runValue("tarsel.broadcast_to", {row, u32(store, {1, 3})}, lifted), "no error");
    EXPECT_EQ(valuesOf<int8_t>(lifted, 3), (std::vector<int8_t>{4, 5, 6}));
  });
}

TEST(BroadcastKernelsTest, BroadcastToRefusals) {
  const struct {
    const char *what;
    std::vector<int64_t> inputShape;
    std::vector<uint32_t> target;
    std::vector<int64_t> outputShape;
    ScalarType outputType;
    std::string message;
  } rows[] = {
      {"input dimension neither equal nor 1", {3}, {6}, {6}, ScalarType::int8,
       "Expected input dimension 0 to be 1, but got 3."},
      {"output shape", {3}, {2, 3}, {2, 4}, ScalarType::int8,
       "Expected output at index 0 to have shape [2, 3], but it has shape [2, 4]."},
      {"output type", {3}, {2, 3}, {2, 3}, ScalarType::uint8,
       "Expected output at index 0 to have scalar type int8, but it has scalar type uint8."},
      {"rank above the target", {1, 3}, {3}, {3}, ScalarType::int8,
       "Expected the output rank (1) to be greater or equal to the input rank (2)."},
  };
  for (const auto &row : rows) {
    ArrayStore store;
    const SharedNDArray input = store.filled(ScalarType::int8, row.inputShape, 3, std::byte{1});
    const SharedNDArray output = store.filled(row.outputType, row.outputShape, 8);
    EXPECT_EQ(runValue("tarsel.broadcast_to", {input, u32(store, row.target)}, output), row.message) << row.what;
    EXPECT_EQ(bytesAt(output, 8), std::vector<std::byte>(8, std::byte{0xAB})) << row.what;
  }
  ArrayStore store;
  EXPECT_EQ(inferred(runType("tarsel.broadcast_to", {arrayTypeRegister(ScalarType::int8, {2, 3}), arrayRegister(u32(store, {3}))})),
            "Expected the output rank (1) to be greater or equal to the input rank (2).");
  EXPECT_EQ(inferred(runType("tarsel.broadcast_to", {arrayTypeRegister(ScalarType::int8, {3}), arrayRegister(u32(store, {2, 3}))})),
            "[2, 3]");
  EXPECT_EQ(inferred(runType("tarsel.broadcast_to", {arrayTypeRegister(ScalarType::int8, {3}), arrayRegister(i32(store, {2, 3}))})),
            "Expected input at index 1 to have scalar type uint32, but it has scalar type int32.");
}

} // namespace
