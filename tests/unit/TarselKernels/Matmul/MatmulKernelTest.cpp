// Resolution, type inference, refusals and the defining cases of the batch
// matmul kernel under both op names and in both modes.

#include "tests/unit/TarselKernels/Matmul/MatmulTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace MatmulTests;
using TarselRuntime::Register;

TEST(BatchMatmulKernel, ResolvesBothNamesInBothModesAndNothingElse) {
  const OpProgram other = programWithOps({"tarsel.batch_matmul_x", "tarsel.matmul"});
  for (Mode mode : bothModes) {
    for (const char *op : {plainOp, broadcastingOp}) {
      EXPECT_TRUE(TarselRuntime::resolveBuiltinKernel(resolutionContext(ops().program, ops().valueSymbol(op), mode)));
      EXPECT_TRUE(TarselRuntime::resolveBuiltinKernel(resolutionContext(ops().program, ops().typeSymbol(op), mode)));
    }
    for (const char *op : {"tarsel.batch_matmul_x", "tarsel.matmul"})
      EXPECT_FALSE(TarselRuntime::resolveBuiltinKernel(resolutionContext(other.program, other.valueSymbol(op), mode)))
          << op;
  }
}

TEST(BatchMatmulKernel, InfersTheBroadcastBatchAndTheMatrixShape) {
  struct Case {
    Shape x, y, expected;
  };
  const std::vector<Case> cases{
      {{2, 3}, {3, 4}, {2, 4}},
      {{2, 1, 3, 4}, {5, 4, 6}, {2, 5, 3, 6}},
      {{7, 1, 2, 3}, {1, 6, 3, 2}, {7, 6, 2, 2}},
      {{0, 3, 4}, {1, 4, 5}, {0, 3, 5}},
      // Dynamic extents: against 1 or -1 they stay dynamic, against another
      // extent they take it; a dynamic inner dimension agrees with any.
      {{-1, 3, 4}, {5, 4, -1}, {5, 3, -1}},
      {{-1, 2, -1}, {1, 3, 4}, {-1, 2, 4}},
  };
  for (const char *op : {plainOp, broadcastingOp})
    for (Mode mode : bothModes)
      for (const Case &c : cases) {
        const TypeInferenceRun run = callTypeInference(
            ops(), op, {arrayTypeRegister(ScalarType::float16, c.x), arrayTypeRegister(ScalarType::float16, c.y)}, 1,
            mode, plainOp);
        ASSERT_EQ(run.refusal, "no error") << op;
        ASSERT_TRUE(run.outputs[0]);
        EXPECT_EQ(run.outputs[0]->scalarType(), ScalarType::float16);
        EXPECT_EQ(run.outputs[0]->shape(), c.expected) << op;
        EXPECT_EQ(run.outputs[0]->interleave(), std::vector<int64_t>(c.expected.size(), 1));
        EXPECT_EQ(run.outputs[0]->ordering().size(), c.expected.size());
      }
}

TEST(BatchMatmulKernel, TypeInferenceRefusals) {
  struct Case {
    const char *what;
    std::vector<Register> inputs;
    std::string message;
  };
  const auto f32 = [](Shape shape) { return arrayTypeRegister(ScalarType::float32, std::move(shape)); };
  const std::vector<Case> cases{
      {"batches that do not broadcast", {f32({4, 3, 2}), f32({3, 2, 5})}, "Cannot broadcast shapes [4] and [3]"},
      {"x of rank 1", {f32({3}), f32({3, 2})}, "Expected input at index 0 to have rank 2 or more, but it has rank 1."},
      {"y of rank 1", {f32({2, 3}), f32({3})}, "Expected input at index 1 to have rank 2 or more, but it has rank 1."},
      {"inner dimensions differ",
       {f32({2, 3}), f32({4, 5})},
       "Cannot multiply matrices of shapes [2, 3] and [4, 5]: the inner dimensions 3 and 4 differ."},
      {"scalar types differ",
       {f32({2, 3}), arrayTypeRegister(ScalarType::float16, {3, 5})},
       "Expected input at index 1 to have scalar type float32, but it has scalar type float16."},
      {"one input", {f32({2, 3})}, "Expected 2 inputs, but got 1."},
      {"an input that is no array", {f32({2, 3}), scalarRegister(ScalarType::float32, 0)},
       "Expected an NDArray input at index 1."},
  };
  for (const char *op : {plainOp, broadcastingOp})
    for (const Case &c : cases) {
      const TypeInferenceRun run = callTypeInference(ops(), op, c.inputs, 1, Mode::reference, plainOp);
      EXPECT_EQ(run.refusal, c.message) << op << ": " << c.what;
      EXPECT_FALSE(run.outputs[0]) << c.what << ": an output type was declared";
    }
  // A bool x is not refused before values are seen.
  const TypeInferenceRun run = callTypeInference(
      ops(), plainOp, {arrayTypeRegister(ScalarType::bool_, {2, 3}), arrayTypeRegister(ScalarType::bool_, {3, 1})}, 1,
      Mode::reference);
  EXPECT_EQ(run.refusal, "no error");
  ASSERT_TRUE(run.outputs[0]);
  EXPECT_EQ(run.outputs[0]->shape(), (Shape{2, 1}));
}

/// The refusal of a value call, and whether the output kept its bytes.
struct ValueRun {
  std::string refusal;
  bool outputUntouched;
};

ValueRun valueRefusal(const char *op, ScalarType xType, Shape x, ScalarType yType, Shape y, ScalarType outType,
                      Shape out, Shape outStrides = {}) {
  Operand xs = makeOperand(xType, x, {}, 0, std::byte{1});
  Operand ys = makeOperand(yType, y, {}, 0, std::byte{1});
  Operand os = makeOperand(outType, out, outStrides, 0, std::byte{0x77});
  const Bytes before = os.storage;
  ValueRun run;
  run.refusal = kernelRefusal(plainOp, [&] {
    callValue(ops(), op, {xs.array(xType), ys.array(yType)}, {os.array(outType)}, Mode::reference);
  });
  run.outputUntouched = os.storage == before;
  return run;
}

TEST(BatchMatmulKernel, ValueRefusalsComeBeforeTheFirstWrite) {
  struct Case {
    const char *what;
    ScalarType xType;
    Shape x;
    ScalarType yType;
    Shape y;
    ScalarType outType;
    Shape out;
    std::string message;
  };
  constexpr ScalarType f32 = ScalarType::float32;
  const std::vector<Case> cases{
      {"bool", ScalarType::bool_, {2, 3}, ScalarType::bool_, {3, 2}, ScalarType::bool_, {2, 2},
       "Unsupported scalar type: bool"},
      {"int128", ScalarType::int128, {1, 1}, ScalarType::int128, {1, 1}, ScalarType::int128, {1, 1},
       "Unsupported scalar type: int128"},
      {"x of rank 1", f32, {3}, f32, {3, 2}, f32, {2},
       "Expected input at index 0 to have rank 2 or more, but it has rank 1."},
      {"y of rank 1", f32, {2, 3}, f32, {3}, f32, {2},
       "Expected input at index 1 to have rank 2 or more, but it has rank 1."},
      {"inner dimensions differ", f32, {2, 3}, f32, {4, 5}, f32, {2, 5},
       "Cannot multiply matrices of shapes [2, 3] and [4, 5]: the inner dimensions 3 and 4 differ."},
      {"y of another type", f32, {2, 3}, ScalarType::float64, {3, 5}, f32, {2, 5},
       "Expected input at index 1 to have scalar type float32, but it has scalar type float64."},
      {"output of another type", f32, {2, 3}, f32, {3, 5}, ScalarType::int32, {2, 5},
       "Expected the output to have scalar type float32, but it has scalar type int32."},
      {"output of another shape", f32, {2, 3}, f32, {3, 5}, f32, {2, 4},
       "Expected the output to have shape [2, 5], but it has shape [2, 4]."},
      {"output missing the batch", f32, {4, 2, 3}, f32, {3, 5}, f32, {2, 5},
       "Expected the output to have shape [4, 2, 5], but it has shape [2, 5]."},
      {"batches that do not broadcast", f32, {4, 3, 2}, f32, {3, 2, 5}, f32, {4, 3, 5},
       "Cannot broadcast shapes [4] and [3]"},
  };
  for (const char *op : {plainOp, broadcastingOp})
    for (const Case &c : cases) {
      const ValueRun run = valueRefusal(op, c.xType, c.x, c.yType, c.y, c.outType, c.out);
      EXPECT_EQ(run.refusal, c.message) << op << ": " << c.what;
      EXPECT_TRUE(run.outputUntouched) << op << ": " << c.what;
    }
}

TEST(BatchMatmulKernel, RefusesInterleavedOperands) {
  Operand x = makeOperand(ScalarType::float32, {2, 4});
  Operand y = makeOperand(ScalarType::float32, {4, 2});
  Operand out = makeOperand(ScalarType::float32, {2, 2}, {}, 0, std::byte{0x33});
  const Bytes before = out.storage;
  const SharedNDArray interleaved = arrayOver(x.storage, ScalarType::float32, {2, 4}, {}, 0, {1, 2});
  EXPECT_EQ(kernelRefusal(plainOp,
                          [&] {
                            callValue(ops(), plainOp, {interleaved, y.array(ScalarType::float32)},
                                      {out.array(ScalarType::float32)}, Mode::reference);
                          }),
            "Raw view must have trivial interleave to be converted to typed view");
  EXPECT_EQ(out.storage, before);
}

TEST(BatchMatmulKernel, Float16RoundsEveryPartialSum) {
  // 2048 + 1 rounds to 2048 in half precision (ties to even), twice; one
  // rounding of the single-precision sum would give 2050.
  for (const char *op : {plainOp, broadcastingOp})
    for (Mode mode : bothModes) {
      Bytes x = bytesOf<_Float16>({1, 1, 1}), y = bytesOf<_Float16>({2048, 1, 1}), out(2, std::byte{0x7f});
      callValue(ops(), op, {arrayOver(x, ScalarType::float16, {1, 3}), arrayOver(y, ScalarType::float16, {3, 1})},
                {arrayOver(out, ScalarType::float16, {1, 1})}, mode);
      EXPECT_EQ(float(valuesIn<_Float16>(out)[0]), 2048.0f) << op;
    }
}

TEST(BatchMatmulKernel, SumsStartFromPositiveZero) {
  // The only product is -1 · 0 = -0; +0 + -0 is +0. With two products of
  // -0 the sum stays +0 too.
  for (Mode mode : bothModes) {
    Bytes x = bytesOf<float>({-1.0f, 2.0f}), y = bytesOf<float>({0.0f, -0.0f}), out(4, std::byte{0xff});
    callValue(ops(), plainOp, {arrayOver(x, ScalarType::float32, {1, 1}), arrayOver(y, ScalarType::float32, {1, 1})},
              {arrayOver(out, ScalarType::float32, {1, 1})}, mode);
    EXPECT_EQ(std::bit_cast<uint32_t>(valuesIn<float>(out)[0]), 0u);
    Bytes out2(4, std::byte{0xff});
    callValue(ops(), plainOp, {arrayOver(x, ScalarType::float32, {1, 2}), arrayOver(y, ScalarType::float32, {2, 1})},
              {arrayOver(out2, ScalarType::float32, {1, 1})}, mode);
    EXPECT_EQ(std::bit_cast<uint32_t>(valuesIn<float>(out2)[0]), 0u);
  }
}

TEST(BatchMatmulKernel, EmptyInnerDimensionGivesZerosAndEmptyOutputsAreNotWritten) {
  for (ScalarType type : supportedTypes()) {
    SCOPED_TRACE(std::string(TarselNumerics::name(type)));
    // K = 0: every element is written as zero bits.
    Operand x = makeOperand(type, {3, 0}), y = makeOperand(type, {0, 4});
    Operand out = makeOperand(type, {3, 4}, {}, 0, std::byte{0x5A});
    callValue(ops(), plainOp, {x.array(type), y.array(type)}, {out.array(type)}, Mode::reference);
    EXPECT_TRUE(std::all_of(out.storage.begin(), out.storage.begin() + 12 * std::ptrdiff_t(elementBytes(type)),
                            [](std::byte b) { return b == std::byte{0}; }));
    // M = 0, N = 0, a batch of 0: the output's storage keeps its bytes.
    const std::vector<std::array<Shape, 3>> empties{
        {Shape{0, 3}, Shape{3, 4}, Shape{0, 4}},
        {Shape{2, 3}, Shape{3, 0}, Shape{2, 0}},
        {Shape{0, 2, 3}, Shape{3, 4}, Shape{0, 2, 4}},
    };
    for (const auto &[xs, ys, os] : empties) {
      Operand ex = makeOperand(type, xs), ey = makeOperand(type, ys);
      Bytes canary(64, std::byte{0x5A});
      callValue(ops(), plainOp, {ex.array(type), ey.array(type)}, {arrayOver(canary, type, os)}, Mode::reference);
      EXPECT_EQ(canary, Bytes(64, std::byte{0x5A}));
    }
  }
}

TEST(BatchMatmulKernel, BroadcastBatchReusesEachYMatrix) {
  // x [2, 1, 1, 2] · y [3, 2, 1]: output [2, 3, 1, 1], element (a, b) is
  // x[a] · y[b], so every y matrix serves both values of a.
  Bytes x = bytesOf<int32_t>({1, 2, 10, 20});
  Bytes y = bytesOf<int32_t>({1, 1, 2, 0, 0, 3});
  Bytes out(6 * 4, std::byte{0});
  callValue(ops(), broadcastingOp,
            {arrayOver(x, ScalarType::int32, {2, 1, 1, 2}), arrayOver(y, ScalarType::int32, {3, 2, 1})},
            {arrayOver(out, ScalarType::int32, {2, 3, 1, 1})}, Mode::fast);
  EXPECT_EQ(valuesIn<int32_t>(out), (std::vector<int32_t>{3, 2, 6, 30, 20, 60}));
}

TEST(BatchMatmulKernel, IntegersWrap) {
  Bytes x = bytesOf<int8_t>({100, 100}), y = bytesOf<int8_t>({3, 2}), out(1, std::byte{0});
  callValue(ops(), plainOp, {arrayOver(x, ScalarType::int8, {1, 2}), arrayOver(y, ScalarType::int8, {2, 1})},
            {arrayOver(out, ScalarType::int8, {1, 1})}, Mode::reference);
  EXPECT_EQ(valuesIn<int8_t>(out)[0], int8_t(500 - 512)); // 300 + 200 modulo 256, as a signed byte
  Bytes a = bytesOf<int64_t>({INT64_MAX, INT64_MIN}), b = bytesOf<int64_t>({2, -1}), o(8, std::byte{0});
  callValue(ops(), plainOp, {arrayOver(a, ScalarType::int64, {1, 2}), arrayOver(b, ScalarType::int64, {2, 1})},
            {arrayOver(o, ScalarType::int64, {1, 1})}, Mode::reference);
  // INT64_MAX · 2 wraps to -2, INT64_MIN · -1 wraps to INT64_MIN; their sum wraps to INT64_MAX - 1.
  EXPECT_EQ(valuesIn<int64_t>(o)[0], INT64_MAX - 1);
}

} // namespace
