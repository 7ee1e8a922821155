// The concat kernel: output shapes, element placement along the axis,
// scalars, packed and strided operands, and refusals in both phases.

#include "tests/unit/TarselKernels/Layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace LayoutTests;

SharedNDArray axisArray(ArrayStore &store, int32_t axis) { return store.array<int32_t>(ScalarType::int32, {}, {axis}); }

/// Type inference of joining array types of `shapes` (all float32 unless
/// `types` says otherwise) along `axis`: the shape, or the refusal.
std::string inferredShape(int32_t axis, const std::vector<std::vector<int64_t>> &shapes,
                          std::vector<ScalarType> types = {}) {
  ArrayStore store;
  std::vector<Register> inputs{arrayRegister(axisArray(store, axis))};
  for (std::size_t i = 0; i < shapes.size(); ++i)
    inputs.push_back(arrayTypeRegister(i < types.size() ? types[i] : ScalarType::float32, shapes[i]));
  const TypeInferenceRun run = runType("tarsel.concat", inputs);
  if (run.refusal != "no error")
    return run.refusal;
  return TarselRuntime::formatIntList(run.outputs[0]->shape()) + " " +
         std::string(TarselNumerics::name(run.outputs[0]->scalarType()));
}

TEST(ConcatKernelTest, TypeInferenceShapes) {
  const std::string mismatch = "Expected all tensor inputs to match the shape along all dimensions other than the\n"
                               "concat dimension. Mismatch for input 1 dimension 1. Dimension is\n5, but expected 3.";
  const struct {
    int32_t axis;
    std::vector<std::vector<int64_t>> shapes;
    std::string expected;
  } rows[] = {
      {7, {{2, 3}}, "[2, 3] float32"},
      {0, {{}, {}, {}}, "[3] float32"},
      {-1, {{2}, {}}, "[3] float32"},
      {1, {{2, 3}, {}}, "Expected split axis = 0 for scalar input, but got 1."},
      {-1, {{2, 3}, {}}, "Expected split axis = 0 for scalar input, but got 1."},
      {-1, {{2, 3}, {2, 4}}, "[2, 7] float32"},
      {0, {{2, 3}, {4, 5}}, mismatch},
      {1, {{2, 0}, {2, 3}}, "[2, 3] float32"},
      {0, {{2, 3}, {-1, 3}, {4, 3}}, "[-1, 3] float32"},
      {1, {{-1, 3}, {-1, 2}}, "[-1, 5] float32"},
      {0, {{2, 3}, {2, 3, 1}}, "Expected all tensor inputs to have rank 2, but input 1 has rank 3."},
      {2, {{2, 3}, {2, 3}}, "Axis 2 is out of range for rank 2."},
      {0, {{2, 3}, {}}, "Expected all tensor inputs to have rank 2, but input 1 has rank 0."},
  };
  for (const auto &row : rows)
    EXPECT_EQ(inferredShape(row.axis, row.shapes), row.expected) << TarselRuntime::formatIntList(row.shapes[0]);
  EXPECT_EQ(inferredShape(0, {{2}, {3}}, {ScalarType::float16, ScalarType::float32}),
            "Expected input at index 2 to have scalar type float16, but it has scalar type float32.");
}

TEST(ConcatKernelTest, TypeInferenceRefusesTheAxisOperand) {
  ArrayStore store;
  const struct {
    const char *what;
    Register axis;
    std::string message;
  } rows[] = {
      {"shape [1]", arrayRegister(store.array<int32_t>(ScalarType::int32, {1}, {0})),
       "Expected input at index 0 to have shape [], but it has shape [1]."},
      {"int64", arrayRegister(store.array<int64_t>(ScalarType::int64, {}, {0})),
       "Expected input at index 0 to have scalar type int32, but it has scalar type int64."},
      {"type only", arrayTypeRegister(ScalarType::int32, {}), "Expected an NDArray input at index 0."},
  };
  for (const auto &row : rows)
    EXPECT_EQ(runType("tarsel.concat", {row.axis, arrayTypeRegister(ScalarType::float32, {2})}).refusal, row.message)
        << row.what;
  EXPECT_EQ(runType("tarsel.concat", {arrayRegister(axisArray(store, 0))}).refusal,
            "Expected 2 or more inputs, but got 1.");
  EXPECT_EQ(runType("tarsel.concat",
                    {arrayRegister(axisArray(store, 0)), typeRegister(TarselRuntime::OperandType::scalar(ScalarType::int8))})
                .refusal,
            "Expected an NDArray input at index 1.");
}

TEST(ConcatKernelTest, PlacesEachArrayAtItsOffsetAlongTheAxis) {
  forEachWorkerCount([](std::size_t) {
    ArrayStore store;
    // [2, 3] and [2, 4] along the last axis: (i, j) of the second lands at (i, 3 + j).
    const SharedNDArray a = store.array<int16_t>(ScalarType::int16, {2, 3}, {1, 2, 3, 4, 5, 6});
    const SharedNDArray b = store.array<int16_t>(ScalarType::int16, {2, 4}, {7, 8, 9, 10, 11, 12, 13, 14});
    const SharedNDArray out = store.filled(ScalarType::int16, {2, 7}, 28);
    ASSERT_EQ(runValue("tarsel.concat", {axisArray(store, -1), a, b}, out), "no error");
    EXPECT_EQ(valuesOf<int16_t>(out, 14), (std::vector<int16_t>{1, 2, 3, 7, 8, 9, 10, 4, 5, 6, 11, 12, 13, 14}));

    // Along axis 0, a strided input (the transpose of its storage) and an empty one.
    const SharedNDArray strided = store.array<double>(ScalarType::float64, {2, 2}, {1, 3, 2, 4}, {1, 2});
    const SharedNDArray empty = store.array<double>(ScalarType::float64, {0, 2}, {});
    const SharedNDArray dense = store.array<double>(ScalarType::float64, {1, 2}, {5, 6});
    const SharedNDArray rows = store.filled(ScalarType::float64, {3, 2}, 48);
    ASSERT_EQ(runValue("tarsel.concat", {axisArray(store, 0), strided, empty, dense}, rows), "no error");
    EXPECT_EQ(valuesOf<double>(rows, 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));

    // Three scalars.
    const SharedNDArray scalars = store.filled(ScalarType::float32, {3}, 12);
    ASSERT_EQ(runValue("tarsel.concat",
                       {axisArray(store, 0), store.array<float>(ScalarType::float32, {}, {1.5f}),
                        store.array<float>(ScalarType::float32, {}, {2.5f}),
                        store.array<float>(ScalarType::float32, {}, {3.5f})},
                       scalars),
              "no error");
    EXPECT_EQ(valuesOf<float>(scalars, 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  });
}

TEST(ConcatKernelTest, StridedOutputsAndPackedElements) {
  ArrayStore store;
  // The output's rows lie 3 elements apart; the gaps keep their bytes.
  const SharedNDArray out = store.array<int32_t>(ScalarType::int32, {2, 2}, {-1, -1, -1, -1, -1, -1}, {3, 1});
  ASSERT_EQ(runValue("tarsel.concat",
                     {axisArray(store, 1), store.array<int32_t>(ScalarType::int32, {2, 1}, {1, 3}),
                      store.array<int32_t>(ScalarType::int32, {2, 1}, {2, 4})},
                     out),
            "no error");
  EXPECT_EQ(valuesOf<int32_t>(out, 6), (std::vector<int32_t>{1, 2, -1, 3, 4, -1}));

  // uint1 [3] then [2]: the second starts at bit 3.
  const SharedNDArray bits = store.filled(ScalarType::uint1, {5}, 1, std::byte{0});
  ASSERT_EQ(runValue("tarsel.concat",
                     {axisArray(store, 0), store.array<uint8_t>(ScalarType::uint1, {3}, {0b101}),
                      store.array<uint8_t>(ScalarType::uint1, {2}, {0b11})},
                     bits),
            "no error");
  EXPECT_EQ(valuesOf<uint8_t>(bits, 1)[0] & 0x1F, 0b11101);
}

TEST(ConcatKernelTest, ValuePhaseRefusalsLeaveTheOutputAlone) {
  ArrayStore store;
  const SharedNDArray f32 = store.array<float>(ScalarType::float32, {2}, {1, 2});
  const struct {
    const char *what;
    std::vector<SharedNDArray> inputs;
    SharedNDArray output;
    std::string message;
  } rows[] = {
      {"int4 output", {axisArray(store, 0), store.array<uint8_t>(ScalarType::int4, {2}, {0x21})},
       store.filled(ScalarType::int4, {2}, 4), "Unsupported scalar type int4."},
      {"second array of another type",
       {axisArray(store, 0), f32, store.array<double>(ScalarType::float64, {2}, {1, 2})},
       store.filled(ScalarType::float32, {4}, 16),
       "Expected input at index 2 to have scalar type float32, but it has scalar type float64."},
      {"output shorter than the arrays", {axisArray(store, 0), f32, f32}, store.filled(ScalarType::float32, {3}, 16),
       "Expected output at index 0 to have shape [4], but it has shape [3]."},
      {"axis past the rank", {axisArray(store, 1), f32, f32}, store.filled(ScalarType::float32, {4}, 16),
       "Axis 1 is out of range for rank 1."},
      {"axis of shape [1]", {store.array<int32_t>(ScalarType::int32, {1}, {0}), f32, f32},
       store.filled(ScalarType::float32, {4}, 16), "Expected input at index 0 to have shape [], but it has shape [1]."},
      {"scalar into rank 2",
       {axisArray(store, 0), store.array<float>(ScalarType::float32, {1, 2}, {1, 2}),
        store.array<float>(ScalarType::float32, {}, {3})},
       store.filled(ScalarType::float32, {2, 2}, 16),
       "Expected all tensor inputs to have rank 2, but input 1 has rank 0."},
  };
  for (const auto &row : rows) {
    const std::vector<std::byte> before = bytesAt(row.output, 4);
    EXPECT_EQ(runValue("tarsel.concat", row.inputs, row.output), row.message) << row.what;
    EXPECT_EQ(bytesAt(row.output, 4), before) << row.what;
  }
  EXPECT_EQ(runValue("tarsel.concat", {axisArray(store, 0)}, store.filled(ScalarType::float32, {1}, 4)),
            "Expected 2 or more inputs, but got 1.");
}

} // namespace
