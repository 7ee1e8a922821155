// The "tarsel.conv2d" kernel through the built-in kernel table in both
// modes: type inference, operand and parameter reading, the refusals of
// the fast and the reference kernel, and the fast kernel's choice between
// the direct loops and the matrix products.
#include "Conv2DTestSupport.h"

#include "TarselRuntime/Kernels/Conv/ConvParameters.h"
#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <optional>

namespace ConvTests {
namespace {

using KernelTests::Mode;
using TarselRuntime::SharedNDArray;

constexpr std::string_view conv2d = "tarsel.conv2d";

/// Arrays over blocks the fixture owns.
class Conv2DKernelTest : public ::testing::Test {
protected:
  KernelTests::OpProgram program = KernelTests::programWithOps({std::string(conv2d)});
  std::deque<std::vector<std::byte>> blocks;

  template <class T> SharedNDArray array(ScalarType type, std::vector<int64_t> shape, std::vector<T> values) {
    std::vector<std::byte> &block = blocks.emplace_back(values.size() * sizeof(T) + 1);
    if (!values.empty())
      std::memcpy(block.data(), values.data(), values.size() * sizeof(T));
    return KernelTests::arrayOver(block, type, std::move(shape));
  }
  SharedNDArray ints(std::vector<int32_t> values) {
    const int64_t count = int64_t(values.size());
    return array(ScalarType::int32, {count}, std::move(values));
  }
  SharedNDArray groups(int32_t count) { return array<int32_t>(ScalarType::int32, {}, {count}); }
  /// An array over a test array's bytes and layout.
  template <class E> SharedNDArray over(TestArray<E> &a, ScalarType type) {
    return KernelTests::arrayOver(a.bytes, type, a.shape, a.strides, a.byteOffset);
  }
  SharedNDArray zeros(ScalarType type, std::vector<int64_t> shape) {
    std::vector<std::byte> &block =
        blocks.emplace_back(KernelTests::denseBytes(type, KernelTests::elementCount(shape)) + 1, std::byte{0x11});
    return KernelTests::arrayOver(block, type, std::move(shape));
  }

  std::string refusal(const std::vector<SharedNDArray> &inputs, const SharedNDArray &output, Mode mode) {
    return KernelTests::kernelRefusal(conv2d, [&] { KernelTests::callValue(program, conv2d, inputs, {output}, mode); });
  }
};

TEST_F(Conv2DKernelTest, TypeInference) {
  struct Case {
    const char *what;
    std::vector<int64_t> input, weight;
    std::vector<int32_t> stride;
    std::optional<std::vector<int32_t>> padding;
    std::vector<int32_t> dilation;
    std::vector<int64_t> expected;
    std::string refusal = "no error";
  };
  const std::vector<Case> cases = {
      {"plain", {1, 3, 5, 5}, {8, 3, 3, 3}, {1, 1}, std::nullopt, {1, 1}, {1, 8, 3, 3}},
      {"padding 1", {1, 3, 5, 5}, {8, 3, 3, 3}, {1, 1}, std::vector<int32_t>{1, 1}, {1, 1}, {1, 8, 5, 5}},
      {"stride 2", {1, 3, 5, 5}, {8, 3, 3, 3}, {2, 2}, std::nullopt, {1, 1}, {1, 8, 2, 2}},
      {"dilation 2, asymmetric", {2, 3, 9, 7}, {4, 1, 3, 2}, {1, 2}, std::vector<int32_t>{0, 1}, {2, 1}, {2, 4, 5, 4}},
      {"truncating division, stride 3", {1, 1, 2, 5}, {1, 1, 4, 1}, {3, 1}, std::nullopt, {1, 1}, {1, 1, 1, 5}},
      {"dynamic extents stay dynamic", {-1, 3, -1, 5}, {8, 3, 3, 3}, {1, 1}, std::nullopt, {1, 1}, {-1, 8, -1, 3}},
      {"truncating division, stride 2", {1, 1, 2, 5}, {1, 1, 4, 1}, {2, 1}, std::nullopt, {1, 1}, {},
       "Conv2D: output height is non-positive; input too small for kernel/dilation"},
      {"kernel wider than the input", {1, 1, 5, 2}, {1, 1, 1, 3}, {1, 1}, std::nullopt, {1, 1}, {},
       "Conv2D: output width is non-positive; input too small for kernel/dilation"},
      {"zero stride", {1, 3, 5, 5}, {8, 3, 3, 3}, {0, 1}, std::nullopt, {1, 1}, {}, "stride must be positive"},
      {"negative stride", {1, 3, 5, 5}, {8, 3, 3, 3}, {1, -2}, std::nullopt, {1, 1}, {}, "stride must be positive"},
      {"rank-3 input", {3, 5, 5}, {8, 3, 3, 3}, {1, 1}, std::nullopt, {1, 1}, {}, "input must have rank 4, got 3"},
      {"rank-5 weight", {1, 3, 5, 5}, {8, 3, 3, 3, 1}, {1, 1}, std::nullopt, {1, 1}, {},
       "weight must have rank 4, got 5"},
      {"float padding", {1, 3, 5, 5}, {8, 3, 3, 3}, {1, 1}, std::vector<int32_t>{1, 1, 1}, {1, 1}, {},
       "Expected input at index 3 to have shape [2], but it has shape [3]."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TarselRuntime::Register> inputs{KernelTests::arrayTypeRegister(ScalarType::float16, c.input),
                                                KernelTests::arrayTypeRegister(ScalarType::float16, c.weight),
                                                KernelTests::arrayRegister(ints(c.stride))};
    if (c.padding)
      inputs.push_back(KernelTests::arrayRegister(ints(*c.padding)));
    inputs.push_back(KernelTests::arrayRegister(ints(c.dilation)));
    inputs.push_back(KernelTests::arrayRegister(groups(1)));
    for (const Mode mode : {Mode::fast, Mode::reference}) {
      const KernelTests::TypeInferenceRun run = KernelTests::callTypeInference(program, conv2d, inputs, 1, mode);
      EXPECT_EQ(run.refusal, c.refusal);
      if (c.refusal == "no error") {
        ASSERT_TRUE(run.outputs[0]);
        EXPECT_EQ(std::vector<int64_t>(run.outputs[0]->shape().begin(), run.outputs[0]->shape().end()), c.expected);
        EXPECT_EQ(run.outputs[0]->scalarType(), ScalarType::float16);
      } else {
        EXPECT_FALSE(run.outputs[0]);
      }
    }
  }
}

TEST_F(Conv2DKernelTest, TypeInferenceRefusesCountsAndMissingConstants) {
  auto typeOf = [](std::vector<int64_t> shape) { return KernelTests::arrayTypeRegister(ScalarType::float32, shape); };
  const auto input = typeOf({1, 3, 5, 5}), weight = typeOf({8, 3, 3, 3});
  const auto pair = KernelTests::arrayRegister(ints({1, 1})), one = KernelTests::arrayRegister(groups(1));
  const auto notConstant = typeOf({2});
  struct Case {
    const char *what;
    std::vector<TarselRuntime::Register> inputs;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"seven inputs", {input, weight, pair, pair, pair, one, one}, "Expected 6 inputs, but got 7."},
      {"four inputs", {input, weight, pair, pair}, "Expected 6 inputs, but got 4."},
      {"stride not constant", {input, weight, notConstant, pair, one}, "stride not available during type inference"},
      {"dilation not constant", {input, weight, pair, notConstant, one},
       "dilation not available during type inference"},
      {"weight not an array", {input, KernelTests::scalarRegister(ScalarType::int32, 1), pair, pair, one},
       "Expected an NDArray input at index 1."},
  };
  for (const Case &c : cases)
    EXPECT_EQ(KernelTests::callTypeInference(program, conv2d, c.inputs, 1, Mode::fast).refusal, c.refusal) << c.what;
}

TEST_F(Conv2DKernelTest, ParameterReaders) {
  const uint32_t allOnes = 0xFFFFFFFFu;
  const SharedNDArray u = array<uint32_t>(ScalarType::uint32, {2}, {allOnes, 7});
  const SharedNDArray s = array<uint32_t>(ScalarType::int32, {2}, {allOnes, 7});
  EXPECT_EQ(TarselRuntime::Conv::readIntPair(u.rawView(), conv2d, "stride"), (std::array<int64_t, 2>{4294967295, 7}));
  EXPECT_EQ(TarselRuntime::Conv::readIntPair(s.rawView(), conv2d, "stride"), (std::array<int64_t, 2>{-1, 7}));
  EXPECT_EQ(TarselRuntime::Conv::readIntScalar(array<uint32_t>(ScalarType::uint32, {}, {allOnes}).rawView(), conv2d,
                                               "groups"),
            4294967295);
  struct Case {
    const char *what;
    SharedNDArray view;
    bool scalar;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"float of shape [3]", array<float>(ScalarType::float32, {3}, {1, 1, 1}), false, "stride must have shape [2]"},
      {"float of shape [2]", array<float>(ScalarType::float32, {2}, {1, 1}), false,
       "stride must be int32 or uint32, got float32"},
      {"int32 of shape [2, 1]", array<int32_t>(ScalarType::int32, {2, 1}, {1, 1}), false, "stride must have shape [2]"},
      {"int64 groups", array<int64_t>(ScalarType::int64, {}, {1}), true, "stride must be int32 or uint32, got int64"},
      {"groups of rank 1", array<int32_t>(ScalarType::int32, {1}, {1}), true, "stride must have rank 0, got 1"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(KernelTests::kernelRefusal(conv2d,
                                         [&] {
                                           if (c.scalar)
                                             TarselRuntime::Conv::readIntScalar(c.view.rawView(), conv2d, "stride");
                                           else
                                             TarselRuntime::Conv::readIntPair(c.view.rawView(), conv2d, "stride");
                                         }),
              c.refusal)
        << c.what;
}

// A uint32 stride of 4294967295 is that many elements: every output row
// but the first would start past the input, so the output has one row.
TEST_F(Conv2DKernelTest, HugeUnsignedStride) {
  TestArray<float> input({1, 1, 5, 5}, Layout::dense), weight({2, 1, 3, 3}, Layout::dense);
  input.fillRandom(3);
  weight.fillRandom(4);
  const Conv2DParameters p{4294967295, 1, 0, 0, 1, 1, 1};
  TestArray<float> expected({1, 2, 1, 3}, Layout::dense);
  naiveConv2D(input, weight, p, expected);
  const SharedNDArray stride = array<uint32_t>(ScalarType::uint32, {2}, {0xFFFFFFFFu, 1});
  const std::vector<SharedNDArray> inputs{over(input, ScalarType::float32), over(weight, ScalarType::float32), stride,
                                          ints({1, 1}), groups(1)};
  std::vector<TarselRuntime::Register> types{KernelTests::arrayTypeRegister(ScalarType::float32, input.shape),
                                             KernelTests::arrayTypeRegister(ScalarType::float32, weight.shape),
                                             KernelTests::arrayRegister(stride),
                                             KernelTests::arrayRegister(ints({1, 1})),
                                             KernelTests::arrayRegister(groups(1))};
  const auto run = KernelTests::callTypeInference(program, conv2d, types, 1, Mode::fast);
  ASSERT_EQ(run.refusal, "no error");
  EXPECT_EQ(std::vector<int64_t>(run.outputs[0]->shape().begin(), run.outputs[0]->shape().end()),
            (std::vector<int64_t>{1, 2, 1, 3}));
  for (const Mode mode : {Mode::fast, Mode::reference}) {
    TestArray<float> out({1, 2, 1, 3}, Layout::dense);
    KernelTests::callValue(program, conv2d, inputs, {over(out, ScalarType::float32)}, mode);
    EXPECT_EQ(out.elementBits(), expected.elementBits());
  }
}

// Work 8191 (one output row of 8191 positions, 1 x 1 kernel) runs the
// direct loops and 8192 the matrix products; both equal the plain loop. An
// infinite weight tells the paths apart at the padded border, where the
// direct loops skip the tap and the matrix products multiply it by zero.
TEST_F(Conv2DKernelTest, FastKernelChoosesByWork) {
  struct Case {
    int64_t width;
    Mode mode;
    bool gemm;
  };
  for (const Case c : {Case{8189, Mode::fast, false}, Case{8190, Mode::fast, true}, Case{8190, Mode::reference, false}}) {
    SCOPED_TRACE(std::to_string(c.width + 2) + (c.mode == Mode::fast ? " fast" : " reference"));
    TestArray<float> input({1, 1, 1, c.width}, Layout::dense), weight({1, 1, 1, 1}, Layout::dense);
    input.fillRandom(11);
    weight.fillRandom(12);
    const Conv2DParameters p{1, 1, 0, 1, 1, 1, 1};
    const std::vector<int64_t> outShape{1, 1, 1, c.width + 2};
    TestArray<float> expected(outShape, Layout::dense), out(outShape, Layout::dense);
    naiveConv2D(input, weight, p, expected);
    auto run = [&] {
      KernelTests::callValue(program, conv2d,
                             {over(input, ScalarType::float32), over(weight, ScalarType::float32), ints({1, 1}),
                              ints({0, 1}), ints({1, 1}), groups(1)},
                             {over(out, ScalarType::float32)}, c.mode);
    };
    run();
    EXPECT_EQ(out.elementBits(), expected.elementBits());
    weight.set(0, 0, 0, 0, std::numeric_limits<float>::infinity());
    run();
    EXPECT_EQ(std::isnan(out.at(0, 0, 0, 0)), c.gemm);
    EXPECT_EQ(std::isnan(out.at(0, 0, 0, c.width + 1)), c.gemm);
    EXPECT_TRUE(std::isinf(out.at(0, 0, 0, 1)));
  }
}

// Refusals of both kernels, each before anything is written.
TEST_F(Conv2DKernelTest, Refusals) {
  const ScalarType f32 = ScalarType::float32;
  const SharedNDArray one = groups(1), pair = ints({1, 1});
  struct Case {
    const char *what;
    std::vector<SharedNDArray> inputs;
    SharedNDArray output;
    std::string fast, reference;
  };
  const std::vector<Case> cases = {
      {"C 6, groupCount 4", {zeros(f32, {1, 6, 4, 4}), zeros(f32, {4, 1, 3, 3}), pair, pair, groups(4)},
       zeros(f32, {1, 4, 2, 2}), "input channels (6) not divisible by groupCount (4)",
       "channels not evenly divisible by groupCount"},
      {"Cout 6, groupCount 4", {zeros(f32, {1, 8, 4, 4}), zeros(f32, {6, 2, 3, 3}), pair, pair, groups(4)},
       zeros(f32, {1, 6, 2, 2}), "output channels (6) not divisible by groupCount (4)",
       "channels not evenly divisible by groupCount"},
      {"groupCount 0", {zeros(f32, {1, 2, 4, 4}), zeros(f32, {2, 2, 3, 3}), pair, pair, groups(0)},
       zeros(f32, {1, 2, 2, 2}), "groupCount must be positive", "groupCount must be positive, got 0."},
      {"weight dimension 1 too large", {zeros(f32, {1, 4, 4, 4}), zeros(f32, {2, 4, 3, 3}), pair, pair, groups(2)},
       zeros(f32, {1, 2, 2, 2}), "weight input channels (4) must equal input channels / groupCount (2)", "no error"},
      {"weight dimension 1 too small", {zeros(f32, {1, 4, 4, 4}), zeros(f32, {2, 1, 3, 3}), pair, pair, groups(2)},
       zeros(f32, {1, 2, 2, 2}), "weight input channels (1) must equal input channels / groupCount (2)",
       "weight input channels (1) must equal input channels / groupCount (2)"},
      {"mixed types", {zeros(ScalarType::float16, {1, 1, 4, 4}), zeros(f32, {1, 1, 3, 3}), pair, pair, one},
       zeros(ScalarType::float16, {1, 1, 2, 2}),
       "input, weight, and output must have the same scalar type, got float16, float32, float16",
       "input, weight, and output must have the same scalar type, got float16, float32, float16"},
      {"zero stride", {zeros(f32, {1, 1, 4, 4}), zeros(f32, {1, 1, 3, 3}), ints({0, 1}), pair, one},
       zeros(f32, {1, 1, 2, 2}), "stride must be positive", "no error"},
      {"zero dilation", {zeros(f32, {1, 1, 4, 4}), zeros(f32, {1, 1, 3, 3}), pair, ints({1, 0}), one},
       zeros(f32, {1, 1, 2, 2}), "dilation must be positive",
       "Expected the output to have shape [1, 1, 2, 4], but it has shape [1, 1, 2, 2]."},
      {"output too small", {zeros(f32, {1, 1, 5, 5}), zeros(f32, {1, 1, 3, 3}), pair, pair, one},
       zeros(f32, {1, 1, 2, 3}), "Expected the output to have shape [1, 1, 3, 3], but it has shape [1, 1, 2, 3].",
       "Expected the output to have shape [1, 1, 3, 3], but it has shape [1, 1, 2, 3]."},
      {"output with fewer channels", {zeros(f32, {2, 1, 3, 3}), zeros(f32, {4, 1, 3, 3}), pair, pair, one},
       zeros(f32, {2, 2, 1, 1}), "Expected the output to have shape [2, 4, 1, 1], but it has shape [2, 2, 1, 1].",
       "Expected the output to have shape [2, 4, 1, 1], but it has shape [2, 2, 1, 1]."},
      {"rank-3 output", {zeros(f32, {1, 1, 3, 3}), zeros(f32, {1, 1, 3, 3}), pair, pair, one}, zeros(f32, {1, 1, 1}),
       "output must have rank 4, got 3", "output must have rank 4, got 3"},
      {"rank-2 weight", {zeros(f32, {1, 1, 3, 3}), zeros(f32, {3, 3}), pair, pair, one}, zeros(f32, {1, 1, 1, 1}),
       "weight must have rank 4, got 2", "weight must have rank 4, got 2"},
      {"float stride of shape [3]", {zeros(f32, {1, 1, 3, 3}), zeros(f32, {1, 1, 3, 3}),
                                     array<float>(f32, {3}, {1, 1, 1}), pair, one},
       zeros(f32, {1, 1, 1, 1}), "stride must have shape [2]", "stride must have shape [2]"},
      {"seven inputs", {zeros(f32, {1, 1, 3, 3}), zeros(f32, {1, 1, 3, 3}), pair, pair, pair, one, one},
       zeros(f32, {1, 1, 1, 1}), "Expected 6 inputs, but got 7.", "Expected 6 inputs, but got 7."},
      {"padding of shape [3]", {zeros(f32, {1, 1, 3, 3}), zeros(f32, {1, 1, 3, 3}), pair, ints({0, 0, 0}), pair, one},
       zeros(f32, {1, 1, 1, 1}), "Expected input at index 3 to have shape [2], but it has shape [3].",
       "Expected input at index 3 to have shape [2], but it has shape [3]."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (const Mode mode : {Mode::fast, Mode::reference}) {
      const std::vector<std::byte> before = KernelTests::bytesAt(c.output, 4);
      const std::string &expected = mode == Mode::fast ? c.fast : c.reference;
      EXPECT_EQ(refusal(c.inputs, c.output, mode), expected) << (mode == Mode::fast ? "fast" : "reference");
      if (expected != "no error") {
        EXPECT_EQ(KernelTests::bytesAt(c.output, 4), before);
      }
    }
  }
}

TEST_F(Conv2DKernelTest, UnsupportedTypesInBothKernels) {
  for (const ScalarType type : {ScalarType::int8, ScalarType::float8e8m0fn, ScalarType::cfloat64}) {
    SCOPED_TRACE(TarselNumerics::name(type));
    for (const Mode mode : {Mode::fast, Mode::reference}) {
      const SharedNDArray out = zeros(type, {1, 2, 2, 2});
      const std::string description = KernelTests::kernelErrorDescription(conv2d, [&] {
        KernelTests::callValue(program, conv2d,
                               {zeros(type, {1, 2, 4, 4}), zeros(type, {2, 2, 3, 3}), ints({1, 1}), ints({1, 1}),
                                groups(1)},
                               {out}, mode);
      });
      EXPECT_EQ(description, TarselRuntime::KernelError::unsupportedType(std::string(conv2d), type).what());
      EXPECT_EQ(KernelTests::bytesAt(out, 1), std::vector<std::byte>{std::byte{0x11}});
    }
  }
}

// The reference kernel takes any stride: a zero stride repeats the first
// window, a negative one moves windows before the input (taps skipped).
TEST_F(Conv2DKernelTest, ReferenceKernelTakesNonPositiveStrides) {
  TestArray<float> input({1, 2, 5, 6}, Layout::dense), weight({3, 2, 2, 2}, Layout::dense);
  input.fillRandom(21);
  weight.fillRandom(22);
  for (const Conv2DParameters p : {Conv2DParameters{0, 1, 0, 0, 1, 1, 1}, Conv2DParameters{1, -1, 0, 1, 1, 1, 1}}) {
    const std::vector<int64_t> outShape{1, 3, 3, 4};
    TestArray<float> expected(outShape, Layout::dense), out(outShape, Layout::dense);
    naiveConv2D(input, weight, p, expected);
    KernelTests::callValue(program, conv2d,
                           {over(input, ScalarType::float32), over(weight, ScalarType::float32),
                            ints({int32_t(p.strideH), int32_t(p.strideW)}), ints({int32_t(p.padH), int32_t(p.padW)}),
                            ints({1, 1}), groups(1)},
                           {over(out, ScalarType::float32)}, Mode::reference);
    EXPECT_EQ(out.elementBits(), expected.elementBits());
  }
}

// A grouped, padded, strided float16 convolution large enough for the
// matrix products equals the plain loop in both modes.
TEST_F(Conv2DKernelTest, BothModesEqualThePlainLoop) {
  TestArray<_Float16> input({2, 4, 20, 18}, Layout::paddedRows), weight({6, 2, 3, 3}, Layout::channelsLast);
  input.fillRandom(31);
  weight.fillRandom(32);
  const Conv2DParameters p{2, 1, 1, 1, 1, 2, 2};
  const std::vector<int64_t> outShape{2, 6, 10, 16};
  TestArray<_Float16> expected(outShape, Layout::dense);
  naiveConv2D(input, weight, p, expected);
  for (const Mode mode : {Mode::fast, Mode::reference}) {
    TestArray<_Float16> out(outShape, Layout::paddedRows);
    KernelTests::callValue(program, conv2d,
                           {over(input, ScalarType::float16), over(weight, ScalarType::float16), ints({2, 1}),
                            ints({1, 1}), ints({1, 2}), groups(2)},
                           {over(out, ScalarType::float16)}, mode);
    EXPECT_EQ(out.elementBits(), expected.elementBits());
  }
}

} // namespace
} // namespace ConvTests
