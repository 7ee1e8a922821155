// Type inference of the pooling ops: the output shape rule and the order of
// the refusals.

#include "tests/unit/TarselKernels/Pool/PoolTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace PoolTests;

const char *const allOps[] = {"tarsel.max_pool_2d", "tarsel.max_pool_3d", "tarsel.sum_pool_2d",
                              "tarsel.sum_pool_3d"};

bool is3D(std::string_view op) { return op.ends_with("3d"); }

/// Type inference of `op` with the first pooled axis of extent x and the
/// others of extent 4 with kernel, stride and dilation 1.
TypeInferenceRun inferFirstAxis(std::string_view op, int64_t x, uint32_t k, uint32_t s, uint32_t d, bool ceil) {
  PoolOperands operands;
  std::vector<int64_t> shape{2, 3, x, 4};
  std::vector<uint32_t> kernel{k, 1}, stride{s, 1}, dilation{d, 1};
  if (is3D(op)) {
    shape.push_back(4);
    kernel.push_back(1), stride.push_back(1), dilation.push_back(1);
  }
  return callTypeInference(poolOps(), op,
                           operands.inputs(op, arrayTypeRegister(ScalarType::float32, shape), kernel, stride, dilation, ceil),
                           1, Mode::reference);
}

/// The first pooled extent, or the refusal.
std::string firstExtent(std::string_view op, int64_t x, uint32_t k, uint32_t s, uint32_t d, bool ceil) {
  const TypeInferenceRun run = inferFirstAxis(op, x, k, s, d, ceil);
  if (run.refusal != "no error")
    return run.refusal;
  return std::to_string(run.outputs[0]->shape()[2]);
}

TEST(PoolingTypeInferenceTest, OutputExtentsFollowEachOpsDivision) {
  const std::string refused = "Invalid parameters produce non-positive output dimensions";
  // Extents of max_pool_2d, max_pool_3d (ceil false, then true) and the sum ops.
  const struct {
    int64_t x;
    uint32_t k, s, d;
    std::string max2dFloor, max2dCeil, max3dFloor, max3dCeil, sum;
  } cases[] = {
      {4, 2, 2, 1, "2", "2", "2", "2", "2"},
      {5, 2, 2, 1, "2", "3", "2", "3", "2"},
      {5, 1, 3, 1, "2", "3", "2", "3", "2"},
      {7, 3, 1, 2, "3", "3", "3", "3", "3"},
      {2, 3, 1, 1, refused, refused, "0", "0", "0"},
      {2, 3, 2, 1, refused, "1", "0", "1", "1"},
      {2, 4, 3, 1, refused, "1", "0", "1", "1"},
      // A negative extent is refused by every op.
      {1, 3, 1, 1, refused, refused, refused, refused, refused},
      // A kernel size of 0 makes the span 1 - dilation.
      {3, 0, 1, 2, "5", "5", "5", "5", "5"},
  };
  for (const auto &c : cases) {
    const std::string what = "x " + std::to_string(c.x) + " k " + std::to_string(c.k) + " s " + std::to_string(c.s) +
                             " d " + std::to_string(c.d);
    EXPECT_EQ(firstExtent("tarsel.max_pool_2d", c.x, c.k, c.s, c.d, false), c.max2dFloor) << what;
    EXPECT_EQ(firstExtent("tarsel.max_pool_2d", c.x, c.k, c.s, c.d, true), c.max2dCeil) << what;
    EXPECT_EQ(firstExtent("tarsel.max_pool_3d", c.x, c.k, c.s, c.d, false), c.max3dFloor) << what;
    EXPECT_EQ(firstExtent("tarsel.max_pool_3d", c.x, c.k, c.s, c.d, true), c.max3dCeil) << what;
    EXPECT_EQ(firstExtent("tarsel.sum_pool_2d", c.x, c.k, c.s, c.d, false), c.sum) << what;
    EXPECT_EQ(firstExtent("tarsel.sum_pool_3d", c.x, c.k, c.s, c.d, false), c.sum) << what;
  }
}

TEST(PoolingTypeInferenceTest, GivesTheDenseTypeOfTheInputsScalarType) {
  PoolOperands operands;
  const TypeInferenceRun run = callTypeInference(
      poolOps(), "tarsel.max_pool_2d",
      operands.inputs("tarsel.max_pool_2d", arrayTypeRegister(ScalarType::bool_, {1, 3, 4, 4}), {2, 2, 7}, {2, 2},
                      {1, 1}),
      1, Mode::reference);
  ASSERT_EQ(run.refusal, "no error");
  EXPECT_EQ(*run.outputs[0], TarselRuntime::NDArrayDescriptor(ScalarType::bool_, {1, 3, 2, 2}));
}

TEST(PoolingTypeInferenceTest, RefusesInOperandOrder) {
  for (const char *op : allOps) {
    const std::size_t axes = is3D(op) ? 3 : 2;
    const std::vector<uint32_t> ones(axes, 1);
    std::vector<uint32_t> zeroStride = ones, zeroDilation = ones;
    zeroStride.back() = 0;
    zeroDilation.back() = 0;
    std::vector<int64_t> shape(axes + 2, 4);
    PoolOperands o;
    const auto input = [&] { return arrayTypeRegister(ScalarType::float32, shape); };
    const auto typeOnly = arrayTypeRegister(ScalarType::uint32, {int64_t(axes)});
    const struct {
      const char *what;
      std::vector<Register> inputs;
      std::string expected;
    } cases[] = {
        {"one input too few", {input(), o.parameter(ones), o.parameter(ones)},
         "Expected " + std::to_string(isMax(op) ? 5 : 4) + " inputs, but got 3."},
        {"no input array", o.inputs(op, scalarRegister(ScalarType::int32, 0), ones, ones, ones),
         "Expected input tensor at index 0"},
        {"input of the wrong rank",
         o.inputs(op, arrayTypeRegister(ScalarType::float32, std::vector<int64_t>(axes + 1, 4)), ones, ones, ones),
         "Expected input of rank " + std::to_string(axes + 2) + ", but got rank " + std::to_string(axes + 1) + "."},
        {"kernel sizes and strides unknown",
         [&] {
           std::vector<Register> r = o.inputs(op, input(), ones, ones, ones);
           r[1] = typeOnly;
           r[2] = typeOnly;
           return r;
         }(),
         "kernel_sizes must be available"},
        {"zero stride before unknown dilation",
         [&] {
           std::vector<Register> r = o.inputs(op, input(), ones, zeroStride, ones);
           r[3] = typeOnly;
           return r;
         }(),
         "Stride values must be positive"},
        {"dilation unknown",
         [&] {
           std::vector<Register> r = o.inputs(op, input(), ones, ones, ones);
           r[3] = typeOnly;
           return r;
         }(),
         "dilation must be available"},
        {"zero dilation", o.inputs(op, input(), ones, ones, zeroDilation), "Dilation values must be positive"},
        {"int32 kernel sizes",
         [&] {
           std::vector<Register> r = o.inputs(op, input(), ones, ones, ones);
           r[1] = arrayRegister(o.array(ScalarType::int32, std::vector<std::byte>(axes * 4), {int64_t(axes)}));
           return r;
         }(),
         "Expected kernel_sizes to be a uint32 array of at least " + std::to_string(axes) + " elements."},
    };
    for (const auto &c : cases) {
      const TypeInferenceRun run = callTypeInference(poolOps(), op, c.inputs, 1, Mode::reference);
      EXPECT_EQ(run.refusal, c.expected) << op << ": " << c.what;
      EXPECT_FALSE(run.outputs[0]) << op << ": " << c.what;
    }
    if (isMax(op)) {
      std::vector<Register> r = o.inputs(op, input(), ones, ones, ones);
      r[4] = arrayTypeRegister(ScalarType::bool_, {});
      EXPECT_EQ(callTypeInference(poolOps(), op, r, 1, Mode::reference).refusal, "ceil_mode must be available") << op;
    }
  }
}

} // namespace
