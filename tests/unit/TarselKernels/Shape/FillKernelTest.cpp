// The fill kernel "tarsel.fill".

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

struct FillProgram {
  ProgramPointer program;
  uint32_t value = 0, type = 0;
};

const FillProgram &fillProgram() {
  static const FillProgram f = [] {
    KernelProgramBuilder p;
    const uint32_t shape = p.array(ScalarType::int32, {-1});
    const uint32_t scalar = p.array(ScalarType::float32, {});
    const uint32_t data = p.array(ScalarType::float32, {-1, -1});
    FillProgram s;
    s.value = p.symbol("_MVtarsel.fill", {shape, scalar}, {data});
    s.type = p.symbol("_MTtarsel.fill", {shape, scalar}, {p.meta(data)});
    s.program = p.build();
    return s;
  }();
  return f;
}

void run(uint32_t symbol, std::vector<Register> &bank, std::size_t inputCount) {
  callKernel(fillProgram().program, symbol, bank, inputCount);
}

/// The blocks of the arrays a test makes.
struct Blocks {
  std::vector<std::vector<std::byte>> owned;
  std::vector<std::byte> &add(std::vector<std::byte> bytes) {
    owned.push_back(std::move(bytes));
    return owned.back();
  }
  Register shape(std::initializer_list<int32_t> entries) {
    return arrayRegister(arrayOver(add(bytesOf<int32_t>(entries)), ScalarType::int32, {int64_t(entries.size())}));
  }
  Register value(ScalarType type, std::vector<std::byte> bytes, std::vector<int64_t> shape = {}) {
    return arrayRegister(arrayOver(add(std::move(bytes)), type, std::move(shape)));
  }
};

TEST(FillKernelTest, FillsEveryElementWithTheValueOfTheInferredType) {
  const FillProgram &f = fillProgram();
  Blocks blocks;
  const Register shape = blocks.shape({2, 3});
  const Register value = blocks.value(ScalarType::float32, bytesOf<float>({1.5f}));
  std::vector<Register> typeBank{shape, value, std::nullopt};
  run(f.type, typeBank, 2);
  ASSERT_NE(typeIn(typeBank[2]), nullptr);
  EXPECT_EQ(*typeIn(typeBank[2]), OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {2, 3}, {}, {1, 1}, {0, 1})));
  std::vector<std::byte> out(24);
  std::vector<Register> bank{shape, value, arrayRegister(arrayOver(out, ScalarType::float32, {2, 3}))};
  run(f.value, bank, 2);
  EXPECT_EQ(valuesIn<float>(out), std::vector<float>(6, 1.5f));
}

TEST(FillKernelTest, EveryWritableTypeIsCopiedBitForBit) {
  const FillProgram &f = fillProgram();
  const struct {
    ScalarType type;
    std::vector<std::byte> bits;
  } rows[] = {
      {ScalarType::bool_, {std::byte{1}}},
      {ScalarType::int8, {std::byte{0x80}}},
      {ScalarType::uint8, {std::byte{0xFE}}},
      // bfloat16 1.0 and half -0.0 as stored, unconverted.
      {ScalarType::bfloat16, bytesOf<uint16_t>({0x3F80})},
      {ScalarType::float16, bytesOf<uint16_t>({0x8000})},
      {ScalarType::int32, bytesOf<int32_t>({-7})},
      // A NaN with a payload and the sign bit.
      {ScalarType::float32, bytesOf<uint32_t>({0xFFC01234u})},
      {ScalarType::int64, bytesOf<int64_t>({0x0123456789ABCDEFll})},
  };
  for (const auto &row : rows) {
    Blocks blocks;
    const std::size_t width = row.bits.size();
    std::vector<std::byte> out(5 * width + 3, std::byte{0xEE});
    // The output starts one byte in: not aligned for its element type.
    std::vector<Register> bank{blocks.shape({5}), blocks.value(row.type, row.bits),
                               arrayRegister(arrayOver(out, row.type, {5}, {}, 1))};
    run(f.value, bank, 2);
    std::vector<std::byte> expected(out.size(), std::byte{0xEE});
    for (std::size_t i = 0; i < 5; ++i)
      std::copy(row.bits.begin(), row.bits.end(), expected.begin() + std::ptrdiff_t(1 + i * width));
    EXPECT_EQ(out, expected) << TarselNumerics::name(row.type);
  }
}

TEST(FillKernelTest, ShapesOfNoEntryAndOfAZeroEntry) {
  const FillProgram &f = fillProgram();
  Blocks blocks;
  const Register value = blocks.value(ScalarType::int32, bytesOf<int32_t>({9}));
  // No entry: a rank-0 output holding one copy.
  std::vector<Register> typeBank{blocks.shape({}), value, std::nullopt};
  run(f.type, typeBank, 2);
  ASSERT_NE(typeIn(typeBank[2]), nullptr);
  EXPECT_EQ(typeIn(typeBank[2])->ndArrayDescriptor()->shape(), std::vector<int64_t>{});
  std::vector<std::byte> one(8, std::byte{0xEE});
  std::vector<Register> bank{blocks.shape({}), value, arrayRegister(arrayOver(one, ScalarType::int32, {}))};
  run(f.value, bank, 2);
  EXPECT_EQ(valuesIn<int32_t>(one)[0], 9);
  EXPECT_EQ(one[4], std::byte{0xEE});
  // A zero entry: nothing is written.
  std::vector<std::byte> none(8, std::byte{0xEE});
  bank = {blocks.shape({0, 2}), value, arrayRegister(arrayOver(none, ScalarType::int32, {0, 2}))};
  run(f.value, bank, 2);
  EXPECT_EQ(none, std::vector<std::byte>(8, std::byte{0xEE}));
}

TEST(FillKernelTest, TypeInferenceReadsTheShapeThroughItsStridesAndKeepsUnknownEntries) {
  const FillProgram &f = fillProgram();
  Blocks blocks;
  // [4, -1] read with stride 2 out of 4, 99, -1, 99; -7 is unknown as well.
  const Register strided = arrayRegister(arrayOver(blocks.add(bytesOf<int32_t>({4, 99, -1, 99})), ScalarType::int32, {2}, {2}));
  const Register negative = blocks.shape({-7, 3});
  const Register value = blocks.value(ScalarType::int8, {std::byte{1}});
  const struct {
    Register shape;
    std::vector<int64_t> expected;
  } rows[] = {{strided, {4, -1}}, {negative, {-1, 3}}};
  for (const auto &row : rows) {
    std::vector<Register> bank{row.shape, value, std::nullopt};
    run(f.type, bank, 2);
    ASSERT_NE(typeIn(bank[2]), nullptr);
    EXPECT_EQ(*typeIn(bank[2]), OperandType::ndArray(NDArrayDescriptor(ScalarType::int8, row.expected, {}, {1, 1}, {0, 1})));
  }
}

TEST(FillKernelTest, TypeInferenceRefusals) {
  const FillProgram &f = fillProgram();
  Blocks blocks;
  const Register shape = blocks.shape({2});
  const Register value = blocks.value(ScalarType::float32, bytesOf<float>({1}));
  expectRefusals(f.program, "tarsel.fill",
                 {
                     {"shape known as a type", f.type,
                      {typeRegister(OperandType::ndArray(NDArrayDescriptor(ScalarType::int32, {1}))), value},
                      "Expected shape parameter to be available during type inference (param intent)."},
                     {"int64 shape", f.type, {blocks.value(ScalarType::int64, bytesOf<int64_t>({2}), {1}), value},
                      "Expected shape parameter to be int32 type."},
                     {"rank 2 shape", f.type, {blocks.value(ScalarType::int32, bytesOf<int32_t>({2}), {1, 1}), value},
                      "Expected shape parameter to be 1-dimensional, but got rank 2."},
                     {"value known as a type", f.type,
                      {shape, typeRegister(OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {})))},
                      "Expected fill value to be available during type inference (param intent)."},
                     {"value of shape [1]", f.type, {shape, blocks.value(ScalarType::float32, bytesOf<float>({1}), {1})},
                      "Expected fill value to be a scalar (rank 0), but got rank 1."},
                     {"one input", f.type, {shape}, "Expected 2 inputs, but got 1."},
                 });
  std::vector<Register> noOutput{shape, value};
  EXPECT_EQ(kernelRefusal("tarsel.fill", [&] { run(f.type, noOutput, 2); }), "Expected 1 output, but got 0.");
}

TEST(FillKernelTest, UnwritableTypesPassTypeInferenceAndAreRefusedByTheValuePhase) {
  const FillProgram &f = fillProgram();
  for (ScalarType type : {ScalarType::float64, ScalarType::int16, ScalarType::cfloat32, ScalarType::uint32,
                          ScalarType::int4}) {
    Blocks blocks;
    const Register value = blocks.value(type, std::vector<std::byte>(16));
    std::vector<Register> typeBank{blocks.shape({2}), value, std::nullopt};
    run(f.type, typeBank, 2);
    ASSERT_NE(typeIn(typeBank[2]), nullptr);
    EXPECT_EQ(typeIn(typeBank[2])->ndArrayDescriptor()->scalarType(), type);
    std::vector<std::byte> out(32, std::byte{0xEE});
    std::vector<Register> bank{blocks.shape({2}), value, arrayRegister(arrayOver(out, type, {2}))};
    EXPECT_EQ(kernelRefusal("tarsel.fill", [&] { run(f.value, bank, 2); }),
              "Unsupported scalar type: " + std::string(TarselNumerics::name(type)));
    EXPECT_EQ(out, std::vector<std::byte>(32, std::byte{0xEE}));
  }
}

TEST(FillKernelTest, ValuePhaseRefusalsLeaveTheOutputAsItWas) {
  const FillProgram &f = fillProgram();
  Blocks blocks;
  const Register shape = blocks.shape({4});
  const struct {
    const char *what;
    Register value;
    ScalarType outputType;
    std::vector<int64_t> outputShape;
    std::vector<int64_t> interleave;
    std::string message;
  } rows[] = {
      {"value of rank 1", blocks.value(ScalarType::float32, bytesOf<float>({1}), {1}), ScalarType::float32, {4}, {},
       "Expected fill value to be a scalar, but got rank 1."},
      {"output type", blocks.value(ScalarType::float32, bytesOf<float>({1})), ScalarType::int32, {4}, {},
       "Expected the output to have scalar type float32, but it has int32."},
      {"interleaved output", blocks.value(ScalarType::int8, {std::byte{1}}), ScalarType::int8, {2, 2}, {1, 2},
       "Raw view must have trivial interleave to be converted to typed view"},
  };
  for (const auto &row : rows) {
    std::vector<std::byte> out(16, std::byte{0xEE});
    std::vector<Register> bank{shape, row.value, arrayRegister(arrayOver(out, row.outputType, row.outputShape, {}, 0, row.interleave))};
    EXPECT_EQ(kernelRefusal("tarsel.fill", [&] { run(f.value, bank, 2); }), row.message) << row.what;
    EXPECT_EQ(out, std::vector<std::byte>(16, std::byte{0xEE})) << row.what;
  }
}

TEST(FillKernelTest, StridedOutputsAreWrittenThroughTheirStridesOnly) {
  const FillProgram &f = fillProgram();
  Blocks blocks;
  // [2, 3] in rows of 5: the last two of each row stay as they were.
  std::vector<std::byte> words(40, std::byte{0xEE});
  std::vector<Register> bank{blocks.shape({2, 3}), blocks.value(ScalarType::int32, bytesOf<int32_t>({0x01020304})),
                             arrayRegister(arrayOver(words, ScalarType::int32, {2, 3}, {5, 1}))};
  run(f.value, bank, 2);
  const std::vector<int32_t> values = valuesIn<int32_t>(words);
  const int32_t untouched = int32_t(0xEEEEEEEE);
  EXPECT_EQ(values, (std::vector<int32_t>{0x01020304, 0x01020304, 0x01020304, untouched, untouched, 0x01020304,
                                          0x01020304, 0x01020304, untouched, untouched}));
}

TEST(FillKernelTest, ALargeFillIsTheSameWithAnyWorkerCount) {
  const FillProgram &f = fillProgram();
  Blocks blocks;
  const int64_t count = int64_t(1) << 20;
  forEachWorkerCount([&](std::size_t workers) {
    std::vector<std::byte> out(std::size_t(count) * 2);
    std::vector<Register> bank{blocks.shape({int32_t(count)}), blocks.value(ScalarType::bfloat16, bytesOf<uint16_t>({0xC0A0})),
                               arrayRegister(arrayOver(out, ScalarType::bfloat16, {count}))};
    run(f.value, bank, 2);
    EXPECT_TRUE(valuesIn<uint16_t>(out) == std::vector<uint16_t>(std::size_t(count), 0xC0A0)) << workers << " workers";
  });
}

} // namespace
