// The softmax kernel "tarsel.softmax".

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselNumerics/BFloat16.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace KernelTests;
using TarselRuntime::Register;
using TarselRuntime::SharedNDArray;

const OpProgram &ops() {
  static const OpProgram p = programWithOps({"tarsel.softmax"});
  return p;
}

/// Runs the value phase with `axis` as input 1; the output is dense.
std::vector<std::byte> runSoftmax(const SharedNDArray &input, Register axis) {
  const TarselRuntime::NDArrayRawView view = input.rawView();
  std::vector<int64_t> outShape(view.shape().begin(), view.shape().end());
  std::vector<std::byte> out(denseBytes(view.scalarType(), elementCount(outShape)), std::byte{0xEE});
  std::vector<Register> bank{arrayRegister(input), std::move(axis),
                             arrayRegister(arrayOver(out, input.rawView().scalarType(), outShape))};
  const uint32_t symbol = ops().valueSymbol("tarsel.softmax");
  callKernel(ops().program, symbol, bank, 2);
  return out;
}

Register int32Axis(int32_t axis) { return scalarRegister(ScalarType::int32, uint32_t(axis)); }

std::vector<float> softmaxFloats(std::vector<float> values) {
  std::vector<std::byte> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return valuesIn<float>(runSoftmax(arrayOver(bytes, ScalarType::float32, {int64_t(values.size())}), int32Axis(0)));
}

/// The softmax of one line in double precision.
std::vector<double> softmaxReference(const std::vector<double> &line) {
  double max = -std::numeric_limits<double>::max();
  for (double x : line)
    max = std::max(max, std::isnan(x) ? max : x);
  double sum = 0;
  for (double x : line)
    sum += std::exp(x - max);
  std::vector<double> out;
  for (double x : line)
    out.push_back(std::exp(x - max) / sum);
  return out;
}

TEST(SoftmaxKernelTest, SpecialLines) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  EXPECT_EQ(softmaxFloats({0, 0}), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(softmaxFloats({5}), (std::vector<float>{1.0f}));
  const std::vector<std::vector<float>> allNaN = {{-inf, -inf}, {inf, 1}, {1, nan, 3}, {nan}, {inf}};
  for (const std::vector<float> &line : allNaN)
    for (float x : softmaxFloats(line))
      EXPECT_TRUE(std::isnan(x)) << line.size();
}

TEST(SoftmaxKernelTest, Float32IsTheDoubleSoftmaxNarrowedOnceAlongEitherAxis) {
  // A [33, 7] float32 array.
  const int64_t rows = 33, cols = 7;
  std::vector<float> values(rows * cols);
  const std::vector<std::byte> noise = randomBytes(values.size(), 3);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = float(int(noise[i]) - 128) / 9.0f;
  std::vector<std::byte> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  const SharedNDArray input = arrayOver(bytes, ScalarType::float32, {rows, cols});
  for (int32_t axis : {0, 1, -1, -2, -3, -4}) {
    // A negative axis has the rank added once, and once more while negative.
    const int axisDim = axis == 0 || axis == -2 || axis == -4 ? 0 : 1;
    const std::vector<float> out = valuesIn<float>(runSoftmax(input, int32Axis(axis)));
    const int64_t lines = axisDim == 0 ? cols : rows, n = axisDim == 0 ? rows : cols;
    for (int64_t l = 0; l < lines; ++l) {
      const auto at = [&](int64_t k) { return std::size_t(axisDim == 0 ? k * cols + l : l * cols + k); };
      std::vector<double> line;
      for (int64_t k = 0; k < n; ++k)
        line.push_back(values[at(k)]);
      const std::vector<double> expected = softmaxReference(line);
      for (int64_t k = 0; k < n; ++k)
        ASSERT_EQ(out[at(k)], float(expected[std::size_t(k)])) << "axis " << axis << " line " << l << " k " << k;
    }
  }
}

TEST(SoftmaxKernelTest, HalfAndBFloat16ComputeInSinglePrecision) {
  const std::vector<float> line{-1.5f, 0.25f, 2.0f, 3.0f, -8.0f};
  float max = -std::numeric_limits<float>::max(), sum = 0;
  for (float x : line)
    max = std::max(max, x);
  for (float x : line)
    sum += expf(x - max);
  std::vector<_Float16> halves;
  std::vector<TarselNumerics::BFloat16> brains;
  for (float x : line) {
    halves.push_back(_Float16(x));
    brains.push_back(TarselNumerics::BFloat16(x));
  }
  std::vector<std::byte> halfBytes(halves.size() * 2), brainBytes(brains.size() * 2);
  std::memcpy(halfBytes.data(), halves.data(), halfBytes.size());
  std::memcpy(brainBytes.data(), brains.data(), brainBytes.size());
  const std::vector<_Float16> halfOut = valuesIn<_Float16>(runSoftmax(arrayOver(halfBytes, ScalarType::float16, {5}), int32Axis(0)));
  const std::vector<TarselNumerics::BFloat16> brainOut =
      valuesIn<TarselNumerics::BFloat16>(runSoftmax(arrayOver(brainBytes, ScalarType::bfloat16, {5}), int32Axis(0)));
  for (std::size_t k = 0; k < line.size(); ++k) {
    const float expected = expf(line[k] - max) / sum;
    EXPECT_EQ(std::bit_cast<uint16_t>(halfOut[k]), std::bit_cast<uint16_t>(_Float16(expected))) << k;
    EXPECT_EQ(brainOut[k].bitPattern(), TarselNumerics::BFloat16(expected).bitPattern()) << k;
  }
}

TEST(SoftmaxKernelTest, StridedInputsGiveTheSameResultWithAnyWorkerCount) {
  // A [400, 300] float64 view transposed over a [300, 400] block: softmax
  // along axis 1 walks stride 400.
  std::vector<std::byte> block = randomBytes(400 * 300 * 8, 9);
  std::vector<double> stored(400 * 300);
  for (std::size_t i = 0; i < stored.size(); ++i)
    stored[i] = double(int(block[i]) - 128) / 17.0;
  std::memcpy(block.data(), stored.data(), block.size());
  const SharedNDArray input = arrayOver(block, ScalarType::float64, {400, 300}, {1, 400});
  std::vector<double> expected;
  for (int64_t r = 0; r < 400; ++r) {
    std::vector<double> line;
    for (int64_t c = 0; c < 300; ++c)
      line.push_back(stored[std::size_t(c * 400 + r)]);
    const std::vector<double> s = softmaxReference(line);
    expected.insert(expected.end(), s.begin(), s.end());
  }
  forEachWorkerCount([&](std::size_t workers) {
    EXPECT_EQ(valuesIn<double>(runSoftmax(input, int32Axis(1))), expected) << workers << " workers";
  });
}

TEST(SoftmaxKernelTest, AxisForms) {
  // [2, 1, 3]: every axis form that selects the last dimension.
  std::vector<std::byte> bytes = bytesOf<float>({0, 1, 2, 3, 4, 5});
  const SharedNDArray input = arrayOver(bytes, ScalarType::float32, {2, 1, 3});
  const std::vector<std::byte> expected = runSoftmax(input, scalarRegister(ScalarType::int64, 2));
  std::vector<std::byte> axisArray = bytesOf<int32_t>({2, 0}), axisScalar = bytesOf<int32_t>({-1});
  const struct {
    const char *what;
    Register axis;
  } forms[] = {
      {"int32 scalar -1", int32Axis(-1)},
      {"int8 scalar -4", scalarRegister(ScalarType::int8, 0xFC)},
      {"uint16 scalar 2", scalarRegister(ScalarType::uint16, 2)},
      {"int32 array [2, 0]", arrayRegister(arrayOver(axisArray, ScalarType::int32, {2}))},
      {"rank-0 int32 array -1", arrayRegister(arrayOver(axisScalar, ScalarType::int32, {}))},
  };
  for (const auto &f : forms)
    EXPECT_EQ(runSoftmax(input, f.axis), expected) << f.what;
  EXPECT_NE(runSoftmax(input, int32Axis(0)), expected);
}

TEST(SoftmaxKernelTest, RefusesBeforeWriting) {
  std::vector<std::byte> data = bytesOf<float>({0, 1, 2, 3, 4, 5});
  std::vector<std::byte> ints = bytesOf<int32_t>({0, 1, 2, 3, 4, 5});
  std::vector<std::byte> empty, int64Axis = bytesOf<int64_t>({1});
  const SharedNDArray input = arrayOver(data, ScalarType::float32, {2, 3});
  const struct {
    const char *what;
    SharedNDArray input;
    Register axis;
    std::string expected;
  } cases[] = {
      {"axis -5 on rank 2", input, int32Axis(-5),
       "Kernel tarsel.softmax invoked with invalid parameters. Axis -5 is out of range for an input of rank 2."},
      {"axis 2 on rank 2", input, int32Axis(2),
       "Kernel tarsel.softmax invoked with invalid parameters. Axis 2 is out of range for an input of rank 2."},
      {"float axis", input, scalarRegister(ScalarType::float32, 0x3F800000),
       "Kernel tarsel.softmax invoked with invalid parameters. Expected the axis to be an integer, but it has "
       "scalar type float32."},
      {"int64 axis array", input, arrayRegister(arrayOver(int64Axis, ScalarType::int64, {1})),
       "Kernel tarsel.softmax invoked with invalid parameters. Expected the axis to be an int32 array, but it has "
       "scalar type int64."},
      {"empty axis array", input, arrayRegister(arrayOver(empty, ScalarType::int32, {0})),
       "Kernel tarsel.softmax invoked with invalid parameters. Expected the axis array to hold an element."},
      {"int32 data", arrayOver(ints, ScalarType::int32, {2, 3}), int32Axis(1),
       "Kernel tarsel.softmax does not support scalar type int32."},
  };
  for (const auto &c : cases) {
    std::vector<std::byte> out(24, std::byte{0xEE});
    std::vector<Register> bank{arrayRegister(c.input), c.axis,
                               arrayRegister(arrayOver(out, c.input.rawView().scalarType(), {2, 3}))};
    EXPECT_EQ(kernelErrorDescription("tarsel.softmax",
                                     [&] { callKernel(ops().program, ops().valueSymbol("tarsel.softmax"), bank, 2); }),
              c.expected)
        << c.what;
    EXPECT_EQ(out, std::vector<std::byte>(24, std::byte{0xEE})) << c.what;
  }
}

TEST(SoftmaxKernelTest, EmptyLinesWriteNothing) {
  std::vector<std::byte> none;
  for (const std::vector<int64_t> &shape : {std::vector<int64_t>{3, 0}, std::vector<int64_t>{0, 3}}) {
    const std::vector<std::byte> out = runSoftmax(arrayOver(none, ScalarType::float32, shape), int32Axis(1));
    EXPECT_TRUE(out.empty());
  }
}

TEST(SoftmaxKernelTest, TypeInferenceGivesTheInputTypeWhateverTheAxis) {
  const TypeInferenceRun ok = callTypeInference(
      ops(), "tarsel.softmax", {arrayTypeRegister(ScalarType::int8, {4, -1}), int32Axis(9)}, 1, Mode::reference);
  ASSERT_EQ(ok.refusal, "no error");
  EXPECT_EQ(*ok.outputs[0], TarselRuntime::NDArrayDescriptor(ScalarType::int8, {4, -1}));
  EXPECT_EQ(callTypeInference(ops(), "tarsel.softmax", {int32Axis(0), int32Axis(0)}, 1, Mode::reference).refusal,
            "Expected first input to be a tensor.");
  EXPECT_EQ(callTypeInference(ops(), "tarsel.softmax", {arrayTypeRegister(ScalarType::float32, {2})}, 1,
                              Mode::reference)
                .refusal,
            "Expected 2 inputs, but got 1.");
}

} // namespace
