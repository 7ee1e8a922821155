// The reduction kernels: values against an independent reference, the two
// floating-point loop shapes, identities of empty inputs, and refusals.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselNumerics/BFloat16.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace KernelTests;
using TarselRuntime::SharedNDArray;

const OpProgram &reduceProgram() {
  static const OpProgram p = programWithOps(
      {"tarsel.reduce_sum", "tarsel.reduce_mean", "tarsel.reduce_max", "tarsel.reduce_min", "tarsel.reduce_product",
       "tarsel.decomposable.reduce_max", "tarsel.decomposable.reduce_sum", "tarsel.any", "tarsel.all"});
  return p;
}

/// Runs the value phase of `op`; the refusal text, "no error" on success.
std::string reduce(std::string_view op, const SharedNDArray &input, const SharedNDArray &axes,
                   const SharedNDArray &output, Mode mode = Mode::reference) {
  std::string plain(op);
  if (plain.starts_with("tarsel.decomposable."))
    plain = "tarsel." + plain.substr(std::string("tarsel.decomposable.").size());
  return kernelRefusal(plain, [&] { callValue(reduceProgram(), op, {input, axes}, {output}, mode); });
}

int64_t countOf(const std::vector<int64_t> &shape) {
  int64_t n = 1;
  for (int64_t e : shape)
    n *= e;
  return n;
}

/// Sum over `axes` of a dense float32 input, accumulated in double in
/// row-major order of the input, rounded once: written from the definition.
std::vector<float> referenceSum(const std::vector<float> &in, const std::vector<int64_t> &shape,
                                const std::vector<int64_t> &axes) {
  std::vector<int64_t> outShape = shape;
  for (std::size_t d = 0; d < shape.size(); ++d)
    if (axes.empty() || std::find(axes.begin(), axes.end(), int64_t(d)) != axes.end())
      outShape[d] = 1;
  std::vector<double> acc(std::size_t(countOf(outShape)), 0.0);
  for (int64_t flat = 0; flat < countOf(shape); ++flat) {
    int64_t rest = flat, outFlat = 0, outStride = 1;
    for (std::size_t d = shape.size(); d-- > 0;) {
      const int64_t index = rest % shape[d];
      rest /= shape[d];
      outFlat += (outShape[d] == 1 ? 0 : index) * outStride;
      outStride *= outShape[d];
    }
    acc[std::size_t(outFlat)] += double(in[std::size_t(flat)]);
  }
  return std::vector<float>(acc.begin(), acc.end());
}

TEST(ReduceKernelTest, SumsMatchTheReferenceOnBothLoopShapesAndAnyWorkerCount) {
  const struct {
    std::vector<int64_t> shape;
    std::vector<int32_t> axes;
  } rows[] = {
      {{2, 3, 4}, {1}},     {{2, 3, 4}, {2, 1}}, {{2, 3, 4}, {0, 2}}, {{2, 3, 4}, {}},
      {{2, 3, 4}, {-1}},    {{64, 40}, {0}},     {{40, 64}, {1}},     {{5, 300}, {0}},
      {{3, 7, 2}, {0, 1}},  {{9}, {0}},          {{}, {}},            {{1000, 3}, {0}},
      {{3, 2100}, {0}},     {{2, 3, 1100}, {0, 1}},
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-4.0f, 4.0f);
  for (const auto &row : rows) {
    std::vector<float> data(std::size_t(countOf(row.shape)));
    for (float &x : data)
      x = value(random);
    std::vector<int64_t> axes;
    for (int32_t a : row.axes)
      axes.push_back(a < 0 ? a + int64_t(row.shape.size()) : a);
    const std::vector<float> expected = referenceSum(data, row.shape, axes);
    std::vector<int64_t> outShape = row.shape;
    for (std::size_t d = 0; d < outShape.size(); ++d)
      if (axes.empty() || std::find(axes.begin(), axes.end(), int64_t(d)) != axes.end())
        outShape[d] = 1;
    forEachWorkerCount([&](std::size_t workers) {
      ArrayStore store;
      const SharedNDArray input = store.array(ScalarType::float32, row.shape, data);
      const SharedNDArray axesArray =
          store.array(ScalarType::int32, {int64_t(row.axes.size())}, row.axes);
      const SharedNDArray output = store.filled(ScalarType::float32, outShape, expected.size() * 4);
      ASSERT_EQ(reduce("tarsel.reduce_sum", input, axesArray, output), "no error");
      EXPECT_EQ(valuesOf<float>(output, expected.size()), expected)
          << TarselRuntime::formatIntList(row.shape) << " with " << workers << " workers";
    });
  }
}

TEST(ReduceKernelTest, WideAccumulatorsAndWrappingIntegers) {
  ArrayStore store;
  const SharedNDArray noAxes = store.array<int32_t>(ScalarType::int32, {0}, {});
  // float32: 2^24 + 1 + 1 stays exact in double precision.
  const SharedNDArray f32 = store.array<float>(ScalarType::float32, {3}, {16777216.0f, 1.0f, 1.0f});
  const SharedNDArray f32Out = store.filled(ScalarType::float32, {1}, 4);
  ASSERT_EQ(reduce("tarsel.reduce_sum", f32, noAxes, f32Out), "no error");
  EXPECT_EQ(valuesOf<float>(f32Out, 1)[0], 16777218.0f);

  const SharedNDArray f16 =
      store.array<_Float16>(ScalarType::float16, {3}, {_Float16(2048.0f), _Float16(1.0f), _Float16(1.0f)});
  const SharedNDArray f16Out = store.filled(ScalarType::float16, {1}, 2);
  ASSERT_EQ(reduce("tarsel.reduce_sum", f16, noAxes, f16Out), "no error");
  EXPECT_EQ(float(valuesOf<_Float16>(f16Out, 1)[0]), 2050.0f);

  const SharedNDArray i8 = store.array<int8_t>(ScalarType::int8, {2}, {100, 100});
  const SharedNDArray i8Out = store.filled(ScalarType::int8, {1}, 1);
  ASSERT_EQ(reduce("tarsel.reduce_sum", i8, noAxes, i8Out), "no error");
  EXPECT_EQ(valuesOf<int8_t>(i8Out, 1)[0], -56);

  const SharedNDArray u8 = store.array<uint8_t>(ScalarType::uint8, {2}, {16, 16});
  const SharedNDArray u8Out = store.filled(ScalarType::uint8, {1}, 1);
  ASSERT_EQ(reduce("tarsel.reduce_product", u8, noAxes, u8Out), "no error");
  EXPECT_EQ(valuesOf<uint8_t>(u8Out, 1)[0], 0);

  // uint16 products wrap without a signed overflow on the way.
  const SharedNDArray u16 = store.array<uint16_t>(ScalarType::uint16, {2}, {65535, 65535});
  const SharedNDArray u16Out = store.filled(ScalarType::uint16, {1}, 2);
  ASSERT_EQ(reduce("tarsel.reduce_product", u16, noAxes, u16Out), "no error");
  EXPECT_EQ(valuesOf<uint16_t>(u16Out, 1)[0], 1);

  const SharedNDArray mean16 = store.array<_Float16>(ScalarType::float16, {2}, {_Float16(1.0f), _Float16(2.0f)});
  const SharedNDArray axis0 = store.array<int32_t>(ScalarType::int32, {1}, {0});
  const SharedNDArray meanOut = store.filled(ScalarType::float16, {1}, 2);
  ASSERT_EQ(reduce("tarsel.reduce_mean", mean16, axis0, meanOut), "no error");
  EXPECT_EQ(float(valuesOf<_Float16>(meanOut, 1)[0]), 1.5f);
}

TEST(ReduceKernelTest, IntegerMaxMinAndProductPerRow) {
  ArrayStore store;
  const SharedNDArray input = store.array<int16_t>(ScalarType::int16, {2, 3}, {3, -7, 5, -2, 9, 4});
  const SharedNDArray axis1 = store.array<int32_t>(ScalarType::int32, {1}, {1});
  const struct {
    const char *op;
    std::vector<int16_t> expected;
  } rows[] = {{"tarsel.reduce_max", {5, 9}},
              {"tarsel.reduce_min", {-7, -2}},
              {"tarsel.reduce_product", {-105, -72}},
              {"tarsel.reduce_sum", {1, 11}}};
  for (const auto &row : rows) {
    const SharedNDArray output = store.filled(ScalarType::int16, {2, 1}, 4);
    ASSERT_EQ(reduce(row.op, input, axis1, output), "no error") << row.op;
    EXPECT_EQ(valuesOf<int16_t>(output, 2), row.expected) << row.op;
  }
  // Unsigned comparison for unsigned types.
  const SharedNDArray u32 = store.array<uint32_t>(ScalarType::uint32, {2}, {0x80000000u, 1});
  const SharedNDArray u32Out = store.filled(ScalarType::uint32, {1}, 4);
  ASSERT_EQ(reduce("tarsel.reduce_max", u32, store.array<int32_t>(ScalarType::int32, {0}, {}), u32Out), "no error");
  EXPECT_EQ(valuesOf<uint32_t>(u32Out, 1)[0], 0x80000000u);
}

TEST(ReduceKernelTest, NaNAndSignedZeroDifferBetweenTheTwoLoopShapes) {
  const uint32_t payloadNaN = 0x7FA00001; // a NaN with its own bits (signalling payload)
  const struct {
    const char *op;
    std::vector<float> input;
    std::vector<int32_t> axes;
    uint32_t expectedBits;
  } rows[] = {
      // Axes [0]: the contiguous run keeps the first NaN's bits.
      {"tarsel.reduce_max", {1.0f, std::bit_cast<float>(payloadNaN), 3.0f}, {0}, payloadNaN},
      // No axes: the strided walk gives the default quiet NaN.
      {"tarsel.reduce_max", {1.0f, std::bit_cast<float>(payloadNaN), 3.0f}, {}, 0x7FC00000},
      {"tarsel.reduce_max", {0.0f, -0.0f}, {0}, 0x00000000},
      {"tarsel.reduce_max", {0.0f, -0.0f}, {}, 0x80000000},
      {"tarsel.reduce_min", {-0.0f, 0.0f}, {0}, 0x80000000},
      {"tarsel.reduce_min", {-0.0f, 0.0f}, {}, 0x80000000},
  };
  for (const auto &row : rows) {
    ArrayStore store;
    const SharedNDArray input = store.array(ScalarType::float32, {int64_t(row.input.size())}, row.input);
    const SharedNDArray axes = store.array(ScalarType::int32, {int64_t(row.axes.size())}, row.axes);
    const SharedNDArray output = store.filled(ScalarType::float32, {1}, 4);
    ASSERT_EQ(reduce(row.op, input, axes, output), "no error");
    EXPECT_EQ(std::bit_cast<uint32_t>(valuesOf<float>(output, 1)[0]), row.expectedBits)
        << row.op << " with " << row.axes.size() << " axes";
  }
}

TEST(ReduceKernelTest, EmptyInputsGiveTheIdentities) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char *op;
    float expected; // NaN for mean
  } rows[] = {{"tarsel.reduce_sum", 0.0f},
              {"tarsel.reduce_product", 1.0f},
              {"tarsel.reduce_max", -inf},
              {"tarsel.reduce_min", inf},
              {"tarsel.reduce_mean", std::numeric_limits<float>::quiet_NaN()}};
  for (const auto &row : rows)
    for (const std::vector<int32_t> &axisList : {std::vector<int32_t>{0}, std::vector<int32_t>{0, 2}}) {
      ArrayStore store;
      const SharedNDArray input = store.array<float>(ScalarType::float32, {0, 2, 1}, {});
      const SharedNDArray axes = store.array(ScalarType::int32, {int64_t(axisList.size())}, axisList);
      const SharedNDArray output = store.filled(ScalarType::float32, {1, 2, 1}, 8);
      ASSERT_EQ(reduce(row.op, input, axes, output), "no error");
      for (float got : valuesOf<float>(output, 2)) {
        if (std::isnan(row.expected))
          EXPECT_TRUE(std::isnan(got)) << row.op;
        else
          EXPECT_EQ(got, row.expected) << row.op;
      }
    }
  ArrayStore store;
  const SharedNDArray input = store.array<int8_t>(ScalarType::int8, {3, 0}, {});
  const SharedNDArray axes = store.array<int32_t>(ScalarType::int32, {1}, {1});
  const SharedNDArray output = store.filled(ScalarType::int8, {3, 1}, 3);
  ASSERT_EQ(reduce("tarsel.reduce_min", input, axes, output), "no error");
  EXPECT_EQ(valuesOf<int8_t>(output, 3), (std::vector<int8_t>{127, 127, 127}));
}

TEST(ReduceKernelTest, StridedInputsStridedAxesAndStridedOutputs) {
  forEachWorkerCount([](std::size_t) {
    ArrayStore store;
    // The transpose of [[1, 2, 3], [4, 5, 6]] seen through strides: [[1, 4], [2, 5], [3, 6]].
    const SharedNDArray input = store.array<double>(ScalarType::float64, {3, 2}, {1, 2, 3, 4, 5, 6}, {1, 3});
    // Axes [1] held at every other element of a block.
    const SharedNDArray axes = store.array<int32_t>(ScalarType::int32, {1}, {1, 99}, {2});
    // The output's three elements lie two apart.
    const SharedNDArray output = store.array<double>(ScalarType::float64, {3, 1}, {-1, -1, -1, -1, -1, -1}, {2, 1});
    ASSERT_EQ(reduce("tarsel.reduce_sum", input, axes, output), "no error");
    EXPECT_EQ(valuesOf<double>(output, 6), (std::vector<double>{5, -1, 7, -1, 9, -1}));
  });
}

TEST(ReduceKernelTest, InterleavedInputsReduceTheElementsTheyHold) {
  // An interleaved input gives what its elements copied densely give.
  std::vector<std::byte> block(64);
  for (std::size_t i = 0; i < 16; ++i) {
    const float value = float(i * i) - 20.0f;
    std::memcpy(block.data() + 4 * i, &value, 4);
  }
  const SharedNDArray interleaved = arrayOver(block, ScalarType::float32, {4, 2}, {2, 1}, 0, {2, 1});
  ArrayStore store;
  const SharedNDArray dense = store.filled(ScalarType::float32, {4, 2}, 32);
  TarselRuntime::NDArrayMutableRawView copy = dense.mutableRawView();
  copy.copyElements(interleaved.rawView());
  for (const char *op : {"tarsel.reduce_sum", "tarsel.reduce_max", "tarsel.reduce_mean"})
    for (const std::vector<int32_t> &axisList : {std::vector<int32_t>{0}, std::vector<int32_t>{1}}) {
      const SharedNDArray axes = store.array(ScalarType::int32, {1}, axisList);
      const std::vector<int64_t> outShape = axisList[0] == 0 ? std::vector<int64_t>{1, 2} : std::vector<int64_t>{4, 1};
      const SharedNDArray fromInterleaved = store.filled(ScalarType::float32, outShape, 16);
      const SharedNDArray fromDense = store.filled(ScalarType::float32, outShape, 16, std::byte{0});
      ASSERT_EQ(reduce(op, interleaved, axes, fromInterleaved), "no error") << op;
      ASSERT_EQ(reduce(op, dense, axes, fromDense), "no error") << op;
      const std::size_t n = std::size_t(countOf(outShape));
      EXPECT_EQ(valuesOf<float>(fromInterleaved, n), valuesOf<float>(fromDense, n)) << op << " axis " << axisList[0];
    }
}

TEST(ReduceKernelTest, EveryFloatingTypeAccumulatesWideAndRoundsOnce) {
  ArrayStore store;
  const SharedNDArray axis0 = store.array<int32_t>(ScalarType::int32, {1}, {0});
  // bfloat16: 256 + 1 + 1 is 258 in single precision, which bfloat16 holds.
  using TarselNumerics::BFloat16;
  const SharedNDArray bf16 =
      store.array<BFloat16>(ScalarType::bfloat16, {3}, {BFloat16(256.0f), BFloat16(1.0f), BFloat16(1.0f)});
  const SharedNDArray bf16Out = store.filled(ScalarType::bfloat16, {1}, 2);
  ASSERT_EQ(reduce("tarsel.reduce_sum", bf16, axis0, bf16Out), "no error");
  EXPECT_EQ(valuesOf<BFloat16>(bf16Out, 1)[0].toFloat(), 258.0f);
  // float64 product and mean on both loop shapes.
  const SharedNDArray f64 = store.array<double>(ScalarType::float64, {2, 2}, {1.5, -2.0, 4.0, 0.25});
  const struct {
    const char *op;
    std::vector<int32_t> axes;
    std::vector<double> expected;
  } rows[] = {{"tarsel.reduce_product", {0}, {6.0, -0.5}},
              {"tarsel.reduce_product", {}, {-3.0}},
              {"tarsel.reduce_mean", {1}, {-0.25, 2.125}},
              {"tarsel.reduce_mean", {}, {0.9375}},
              {"tarsel.reduce_min", {0, 1}, {-2.0}}};
  for (const auto &row : rows) {
    const SharedNDArray axes = store.array(ScalarType::int32, {int64_t(row.axes.size())}, row.axes);
    std::vector<int64_t> outShape{row.expected.size() == 1 ? 1 : (row.axes[0] == 0 ? 1 : 2),
                                  row.expected.size() == 1 ? 1 : (row.axes[0] == 0 ? 2 : 1)};
    const SharedNDArray output = store.filled(ScalarType::float64, outShape, 8 * row.expected.size());
    ASSERT_EQ(reduce(row.op, f64, axes, output), "no error") << row.op;
    EXPECT_EQ(valuesOf<double>(output, row.expected.size()), row.expected) << row.op;
  }
}

TEST(ReduceKernelTest, AnyAndAllWriteZeroOrOne) {
  ArrayStore store;
  const SharedNDArray input = store.array<uint8_t>(ScalarType::bool_, {2, 2}, {0, 1, 0, 0});
  const SharedNDArray axis1 = store.array<int32_t>(ScalarType::int32, {1}, {1});
  const SharedNDArray anyOut = store.filled(ScalarType::bool_, {2, 1}, 2);
  const SharedNDArray allOut = store.filled(ScalarType::bool_, {2, 1}, 2);
  ASSERT_EQ(reduce("tarsel.any", input, axis1, anyOut), "no error");
  ASSERT_EQ(reduce("tarsel.all", input, axis1, allOut), "no error");
  EXPECT_EQ(valuesOf<uint8_t>(anyOut, 2), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(valuesOf<uint8_t>(allOut, 2), (std::vector<uint8_t>{0, 0}));

  const SharedNDArray sevens = store.array<uint8_t>(ScalarType::uint8, {2}, {0, 7});
  const SharedNDArray none = store.array<int32_t>(ScalarType::int32, {0}, {});
  const SharedNDArray anyByte = store.filled(ScalarType::uint8, {1}, 1);
  const SharedNDArray allByte = store.filled(ScalarType::uint8, {1}, 1);
  ASSERT_EQ(reduce("tarsel.any", sevens, none, anyByte), "no error");
  ASSERT_EQ(reduce("tarsel.all", sevens, none, allByte), "no error");
  EXPECT_EQ(valuesOf<uint8_t>(anyByte, 1)[0], 1);
  EXPECT_EQ(valuesOf<uint8_t>(allByte, 1)[0], 0);

  const SharedNDArray empty = store.array<uint8_t>(ScalarType::bool_, {0, 2}, {});
  const SharedNDArray axis0 = store.array<int32_t>(ScalarType::int32, {1}, {0});
  const SharedNDArray anyEmpty = store.filled(ScalarType::bool_, {1, 2}, 2);
  const SharedNDArray allEmpty = store.filled(ScalarType::bool_, {1, 2}, 2);
  ASSERT_EQ(reduce("tarsel.any", empty, axis0, anyEmpty), "no error");
  ASSERT_EQ(reduce("tarsel.all", empty, axis0, allEmpty), "no error");
  EXPECT_EQ(valuesOf<uint8_t>(anyEmpty, 2), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(valuesOf<uint8_t>(allEmpty, 2), (std::vector<uint8_t>{1, 1}));
}

TEST(ReduceKernelTest, ValuePhaseRefusalsLeaveTheOutputAlone) {
  const struct {
    const char *what;
    const char *op;
    ScalarType inputType, outputType;
    std::vector<int64_t> inputShape, outputShape;
    std::vector<int32_t> axes;
    std::string message;
  } rows[] = {
      {"repeated axis", "tarsel.reduce_sum", ScalarType::float32, ScalarType::float32, {2, 3}, {2, 1}, {1, 1},
       "Duplicate axes are not allowed."},
      {"axis 3", "tarsel.reduce_sum", ScalarType::float32, ScalarType::float32, {2, 3, 4}, {2, 3, 4}, {3},
       "Axis values out of bounds for rank 3."},
      {"axis -4", "tarsel.reduce_sum", ScalarType::float32, ScalarType::float32, {2, 3, 4}, {2, 3, 4}, {-4},
       "Axis values out of bounds for rank 3."},
      {"mean of int32", "tarsel.reduce_mean", ScalarType::int32, ScalarType::int32, {2}, {1}, {0},
       "Unsupported scalar type for tarsel.reduce_mean: int32"},
      {"sum of bool", "tarsel.reduce_sum", ScalarType::bool_, ScalarType::bool_, {2}, {1}, {0},
       "Unsupported scalar type for tarsel.reduce_sum: bool"},
      {"decomposable name", "tarsel.decomposable.reduce_max", ScalarType::cfloat32, ScalarType::cfloat32, {2}, {1},
       {0}, "Unsupported scalar type for tarsel.reduce_max: cfloat32"},
      {"any of float32", "tarsel.any", ScalarType::float32, ScalarType::float32, {2}, {1}, {0},
       "Unsupported scalar type for tarsel.any: float32. Only bool is supported."},
      {"all repeated", "tarsel.all", ScalarType::bool_, ScalarType::bool_, {2}, {1}, {0, 0},
       "Duplicate axes are not allowed."},
      {"output type", "tarsel.reduce_sum", ScalarType::float32, ScalarType::float64, {2, 3}, {2, 1}, {1},
       "Expected output at index 0 to have scalar type float32, but it has scalar type float64."},
      {"output shape", "tarsel.reduce_sum", ScalarType::float32, ScalarType::float32, {2, 3}, {2, 3}, {1},
       "Expected output at index 0 to have shape [2, 1], but it has shape [2, 3]."},
  };
  for (const auto &row : rows) {
    ArrayStore store;
    const std::size_t inBytes = denseBytes(row.inputType, countOf(row.inputShape));
    const SharedNDArray input = store.filled(row.inputType, row.inputShape, inBytes, std::byte{1});
    const SharedNDArray axes = store.array(ScalarType::int32, {int64_t(row.axes.size())}, row.axes);
    const std::size_t outBytes = denseBytes(row.outputType, countOf(row.outputShape));
    const SharedNDArray output = store.filled(row.outputType, row.outputShape, outBytes);
    EXPECT_EQ(reduce(row.op, input, axes, output), row.message) << row.what;
    EXPECT_EQ(bytesAt(output, outBytes), std::vector<std::byte>(outBytes, std::byte{0xAB})) << row.what;
  }
}

TEST(ReduceKernelTest, TypeInferenceGivesTheReducedShapeWithoutCheckingAxes) {
  const struct {
    std::vector<int64_t> shape;
    std::vector<int32_t> axes;
    std::vector<int64_t> expected;
  } rows[] = {
      {{2, 3, 4}, {1}, {2, 1, 4}},      {{2, 3, 4}, {-1}, {2, 3, 1}}, {{2, 3}, {}, {1, 1}},
      {{2, 3}, {1, 1}, {2, 1}},         {{2, 3, 4}, {3}, {2, 3, 4}},  {{2, 3, 4}, {-4}, {2, 3, 4}},
      {{-1, 3}, {1}, {-1, 1}},          {{}, {}, {}},
  };
  for (const auto &row : rows) {
    ArrayStore store;
    const TypeInferenceRun run = callTypeInference(
        reduceProgram(), "tarsel.reduce_sum",
        {arrayTypeRegister(ScalarType::float16, row.shape),
         arrayRegister(store.array(ScalarType::int32, {int64_t(row.axes.size())}, row.axes))},
        1, Mode::reference);
    ASSERT_EQ(run.refusal, "no error");
    ASSERT_TRUE(run.outputs[0]);
    EXPECT_EQ(*run.outputs[0], TarselRuntime::NDArrayDescriptor(ScalarType::float16, row.expected))
        << TarselRuntime::formatIntList(row.shape);
  }
  // An axes operand of rank 0 reduces every dimension.
  ArrayStore store;
  const TypeInferenceRun scalarAxes = callTypeInference(
      reduceProgram(), "tarsel.reduce_max",
      {arrayTypeRegister(ScalarType::int8, {2, 3}), arrayRegister(store.array<int32_t>(ScalarType::int32, {}, {1}))},
      1, Mode::reference);
  ASSERT_TRUE(scalarAxes.outputs[0]);
  EXPECT_EQ(scalarAxes.outputs[0]->shape(), (std::vector<int64_t>{1, 1}));
}

TEST(ReduceKernelTest, TypeInferenceRefusals) {
  ArrayStore store;
  const auto axes = [&] { return arrayRegister(store.array<int32_t>(ScalarType::int32, {1}, {0})); };
  const struct {
    const char *what;
    std::vector<TarselRuntime::Register> inputs;
    std::string message;
  } rows[] = {
      {"one input", {arrayTypeRegister(ScalarType::float32, {2})}, "Expected 2 inputs, but got 1."},
      {"input 0 not an array", {typeRegister(TarselRuntime::OperandType::scalar(ScalarType::float32)), axes()},
       "Expected input tensor at index 0."},
      {"axes only a type", {arrayTypeRegister(ScalarType::float32, {2}), arrayTypeRegister(ScalarType::int32, {1})},
       "Expected axes parameter to be available during type inference (param intent)."},
      {"int64 axes",
       {arrayTypeRegister(ScalarType::float32, {2}),
        arrayRegister(store.array<int64_t>(ScalarType::int64, {1}, {0}))},
       "Expected input at index 1 to have scalar type int32, but it has scalar type int64."},
  };
  for (const auto &row : rows) {
    const TypeInferenceRun run = callTypeInference(reduceProgram(), "tarsel.reduce_sum", row.inputs, 1, Mode::reference);
    EXPECT_EQ(run.refusal, row.message) << row.what;
    EXPECT_FALSE(run.outputs[0]) << row.what;
    // The decomposable name reports the plain one.
    const TypeInferenceRun decomposable =
        callTypeInference(reduceProgram(), "tarsel.decomposable.reduce_sum", row.inputs, 1, Mode::reference);
    EXPECT_EQ(decomposable.refusal, "wrong kernel name: tarsel.reduce_sum") << row.what;
  }
}

} // namespace
