// The dimension kernels "tarsel.expand_dims" and "tarsel.shrink_dims".

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace KernelTests;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::OperandType;
using TarselRuntime::Register;

struct DimsProgram {
  ProgramPointer program;
  uint32_t expand = 0, expandType = 0, shrink = 0, shrinkType = 0;
};

const DimsProgram &dimsProgram() {
  static const DimsProgram d = [] {
    KernelProgramBuilder p;
    const uint32_t data = p.array(ScalarType::float32, {-1});
    const uint32_t axes = p.array(ScalarType::int32, {-1});
    DimsProgram s;
    s.expand = p.symbol("_MVtarsel.expand_dims", {data, axes}, {data});
    s.expandType = p.symbol("_MTtarsel.expand_dims", {data, axes}, {p.meta(data)});
    s.shrink = p.symbol("_MVtarsel.shrink_dims", {data, axes}, {data});
    s.shrinkType = p.symbol("_MTtarsel.shrink_dims", {data, axes}, {p.meta(data)});
    s.program = p.build();
    return s;
  }();
  return d;
}

void run(uint32_t symbol, std::vector<Register> &bank, std::size_t inputCount) {
  callKernel(dimsProgram().program, symbol, bank, inputCount);
}

/// The shape that type inference of `symbol` gives an int8 input of
/// `shape` with the axes array `axes`, or the refusal of `kernel`.
std::string inferred(uint32_t symbol, const char *kernel, std::vector<int64_t> shape, const Register &axes) {
  std::vector<Register> bank{arrayTypeRegister(ScalarType::int8, std::move(shape)), axes, std::nullopt};
  const std::string refusal = kernelRefusal(kernel, [&] { run(symbol, bank, 2); });
  if (refusal != "no error")
    return refusal;
  const OperandType *type = typeIn(bank[2]);
  if (!type || !type->ndArrayDescriptor() || type->ndArrayDescriptor()->scalarType() != ScalarType::int8)
    return "no int8 array type";
  const NDArrayDescriptor &d = *type->ndArrayDescriptor();
  EXPECT_EQ(d.interleave(), std::vector<int64_t>(d.shape().size(), 1));
  EXPECT_EQ(d.ordering(), TarselRuntime::identityOrdering(d.shape().size()));
  return TarselRuntime::formatIntList(d.shape());
}

/// An input shape, its axes and the shape or refusal they give.
struct DimsCase {
  std::vector<int64_t> shape;
  Register axes;
  std::string expected;
};

/// Owns the blocks of the axes arrays a test makes.
struct Axes {
  std::vector<std::vector<std::byte>> blocks;
  Register operator()(std::initializer_list<int32_t> values) {
    blocks.push_back(bytesOf<int32_t>(values));
    return arrayRegister(arrayOver(blocks.back(), ScalarType::int32, {int64_t(values.size())}));
  }
};

TEST(ExpandShrinkDimsKernelsTest, ExpandDimsInsertsOnesAtTheOutputAxes) {
  const DimsProgram &d = dimsProgram();
  Axes axes;
  const DimsCase rows[] = {
      {{2, 3}, axes({0}), "[1, 2, 3]"},
      {{2, 3}, axes({-1}), "[2, 3, 1]"},
      {{2, 3}, axes({1, 3}), "[2, 1, 3, 1]"},
      {{2, 3}, axes({3, 1}), "[2, 1, 3, 1]"},
      {{2, 3}, axes({}), "[2, 3]"},
      {{}, axes({0}), "[1]"},
      // Each repeated axis inserts its own dimension.
      {{3}, axes({0, 0}), "[1, 1, 3]"},
      {{3}, axes({2}), "Axis 2 out of range for output rank 2."},
      // The message shows the axis after adding the output rank.
      {{2}, axes({-5}), "Axis -3 out of range for output rank 2."},
      {{3}, axes({2, 2}), "Axis 2 cannot be inserted into a shape of rank 1."},
  };
  for (const auto &row : rows)
    EXPECT_EQ(inferred(d.expandType, "tarsel.expand_dims", row.shape, row.axes), row.expected)
        << TarselRuntime::formatIntList(row.shape);
}

TEST(ExpandShrinkDimsKernelsTest, ShrinkDimsRemovesDimensionsOfExtentOne) {
  const DimsProgram &d = dimsProgram();
  Axes axes;
  const DimsCase rows[] = {
      {{1, 3, 1}, axes({0, -1}), "[3]"},
      {{1, 3, 1}, axes({2}), "[1, 3]"},
      {{1, 1}, axes({1, 0}), "[]"},
      {{2, 3}, axes({}), "[2, 3]"},
      {{1, 3, 1}, axes({1}), "Can only shrink dims with size 1, but dim 1 has size 3."},
      {{1, 3, 1}, axes({3}), "Axis 3 out of range for input rank 3."},
      {{1, 3, 1}, axes({-4}), "Axis -1 out of range for input rank 3."},
      // Each axis is checked in full before the next.
      {{1, 3, 1}, axes({1, 7}), "Can only shrink dims with size 1, but dim 1 has size 3."},
      {{3, 1}, axes({1, 1}), "Axis 1 is given more than once."},
      {{1, 3}, axes({0, -2}), "Axis 0 is given more than once."},
  };
  for (const auto &row : rows)
    EXPECT_EQ(inferred(d.shrinkType, "tarsel.shrink_dims", row.shape, row.axes), row.expected)
        << TarselRuntime::formatIntList(row.shape);
}

TEST(ExpandShrinkDimsKernelsTest, AxesArraysAreReadFromTheirFirstElement) {
  const DimsProgram &d = dimsProgram();
  // A rank-0 array holds one axis.
  std::vector<std::byte> one = bytesOf<int32_t>({1});
  EXPECT_EQ(inferred(d.expandType, "tarsel.expand_dims", {2, 3}, arrayRegister(arrayOver(one, ScalarType::int32, {}))),
            "[2, 1, 3]");
  // Strides are not used: [0, 2] with stride 2 over 0, 2, 9 reads 0, 2.
  std::vector<std::byte> strided = bytesOf<int32_t>({0, 2, 9});
  EXPECT_EQ(inferred(d.expandType, "tarsel.expand_dims", {4},
                     arrayRegister(arrayOver(strided, ScalarType::int32, {2}, {2}))),
            "[1, 4, 1]");
  // Of a rank-2 array, dimension 0 counts the axes.
  std::vector<std::byte> matrix = bytesOf<int32_t>({0, 2, 5, 5});
  EXPECT_EQ(inferred(d.shrinkType, "tarsel.shrink_dims", {1, 4, 1},
                     arrayRegister(arrayOver(matrix, ScalarType::int32, {2, 2}))),
            "[4]");
}

TEST(ExpandShrinkDimsKernelsTest, AxesThatDoNotLieInTheirStorageAreRefused) {
  const DimsProgram &d = dimsProgram();
  std::vector<std::byte> none, four = bytesOf<int32_t>({0});
  const struct {
    const char *what;
    Register axes;
    std::string message;
  } rows[] = {
      {"empty [2, 0]", arrayRegister(arrayOver(none, ScalarType::int32, {2, 0})),
       "Expected 2 int32 axes in the axes storage, but it holds 0 bytes."},
      {"broadcast [3]", arrayRegister(arrayOver(four, ScalarType::int32, {3}, {0})),
       "Expected 3 int32 axes in the axes storage, but it holds 4 bytes."},
  };
  for (const auto &row : rows)
    for (uint32_t symbol : {d.expandType, d.shrinkType}) {
      std::vector<Register> bank{arrayTypeRegister(ScalarType::int8, {1, 1}), row.axes, std::nullopt};
      EXPECT_EQ(kernelRefusal("expand/shrink_dims", [&] { run(symbol, bank, 2); }), row.message) << row.what;
      EXPECT_FALSE(bank[2]) << row.what;
    }
}

TEST(ExpandShrinkDimsKernelsTest, TypeInferenceRefusals) {
  const DimsProgram &d = dimsProgram();
  std::vector<std::byte> wide = bytesOf<int64_t>({0}), axes = bytesOf<int32_t>({0});
  const Register input = arrayTypeRegister(ScalarType::float32, {1, 2});
  const Register axesArray = arrayRegister(arrayOver(axes, ScalarType::int32, {1}));
  for (const auto &[symbol, kernel] : {std::pair{d.expandType, "tarsel.expand_dims"}, std::pair{d.shrinkType, "tarsel.shrink_dims"}}) {
    expectRefusals(d.program, "expand/shrink_dims",
                   {{"int64 axes", symbol, {input, arrayRegister(arrayOver(wide, ScalarType::int64, {1}))},
                     "Expected axes to be int32, got int64."}});
    expectRefusals(d.program, kernel,
                   {
                       {"axes as a type", symbol, {input, arrayTypeRegister(ScalarType::int32, {1})},
                        "Expected axes to be available during type inference."},
                       {"scalar input", symbol, {scalarRegister(ScalarType::int32, 0), axesArray},
                        "Expected first input to be a tensor."},
                       {"one input", symbol, {input}, "Expected 2 inputs, but got 1."},
                   });
    std::vector<Register> noOutput{input, axesArray};
    EXPECT_EQ(kernelRefusal(kernel, [&] { run(symbol, noOutput, 2); }), "Expected 1 output, but got 0.");
  }
}

TEST(ExpandShrinkDimsKernelsTest, TheValuePhaseCopiesTheElementsWithoutReadingTheAxes) {
  const DimsProgram &d = dimsProgram();
  for (uint32_t symbol : {d.expand, d.shrink}) {
    std::vector<std::byte> in = bytesOf<float>({1, 2, 3, 4, 5, 6}), out(24);
    // Axes of any type, even a float: they are not read.
    std::vector<std::byte> axes = bytesOf<float>({7.5f});
    // A transposed [3, 2] input is read in row-major order.
    std::vector<Register> bank{arrayRegister(arrayOver(in, ScalarType::float32, {3, 2}, {1, 3})),
                               arrayRegister(arrayOver(axes, ScalarType::float32, {1})),
                               arrayRegister(arrayOver(out, ScalarType::float32, {3, 1, 2}))};
    run(symbol, bank, 2);
    EXPECT_EQ(valuesIn<float>(out), (std::vector<float>{1, 4, 2, 5, 3, 6}));
  }
}

TEST(ExpandShrinkDimsKernelsTest, ValuePhaseRefusals) {
  const DimsProgram &d = dimsProgram();
  std::vector<std::byte> in(24), out(24, std::byte{0x3D}), axes(4);
  const Register input = arrayRegister(arrayOver(in, ScalarType::float32, {2, 3}));
  const Register axesArray = arrayRegister(arrayOver(axes, ScalarType::int32, {1}));
  for (const auto &[symbol, kernel] : {std::pair{d.expand, "tarsel.expand_dims"}, std::pair{d.shrink, "tarsel.shrink_dims"}}) {
    // The copy's refusals name the reshape kernel.
    std::vector<Register> bank{input, axesArray, arrayRegister(arrayOver(out, ScalarType::float32, {5}))};
    EXPECT_EQ(kernelRefusal("tarsel.reshape", [&] { run(symbol, bank, 2); }),
              "Input and output must have the same number of elements. Got input: 6, output: 5");
    EXPECT_EQ(out, std::vector<std::byte>(24, std::byte{0x3D}));
    std::vector<Register> twoOutputs{input, axesArray, input, input};
    EXPECT_EQ(kernelRefusal(kernel, [&] { run(symbol, twoOutputs, 2); }), "Expected 1 output, but got 2.");
    std::vector<Register> oneInput{input, input};
    EXPECT_EQ(kernelRefusal(kernel, [&] { run(symbol, oneInput, 1); }), "Expected 2 inputs, but got 1.");
  }
}

} // namespace
