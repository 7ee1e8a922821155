// Sparse-with-bitmask tensors: SparseWithBitmask.alloc and get_type, and
// their expansion by tarsel.sparse_with_bitmask_to_dense.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselRuntime/Arrays/SharedMaskedTensor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace KernelTests;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::OperandType;
using TarselRuntime::Register;
using TarselRuntime::SharedMaskedTensor;
using TarselRuntime::SharedMaskedTensorRequirements;

struct SparseProgram {
  ProgramPointer program;
  uint32_t alloc = 0, allocDynamic = 0, allocToArray = 0; // SparseWithBitmask.alloc -> int32 [2, 3] with 3 values
  uint32_t allocType = 0, allocTypeToArray = 0;
  uint32_t getType = 0, getTypeToSparse = 0, getTypeType = 0; // SparseWithBitmask.get_type
  uint32_t toDense = 0, toDenseType = 0;                     // tarsel.sparse_with_bitmask_to_dense
};

const SparseProgram &sparseProgram() {
  static const SparseProgram s = [] {
    KernelProgramBuilder p;
    const uint32_t i32 = p.scalar(ScalarType::int32);
    const uint32_t u1 = p.scalar(ScalarType::uint1);
    const uint32_t sparse = p.b.addSparseWithBitmaskType(i32, {2, 3}, {.elementType = i32, .shape = {3}},
                                                         {.elementType = u1, .shape = {2, 3}});
    const uint32_t dynamic = p.b.addSparseWithBitmaskType(i32, {2, 3}, {.elementType = i32, .shape = {-1}},
                                                          {.elementType = u1, .shape = {2, 3}});
    const uint32_t dense = p.array(ScalarType::int32, {2, 3});
    SparseProgram r;
    r.alloc = p.symbol("_MVSparseWithBitmask.alloc", {}, {sparse});
    r.allocDynamic = p.symbol("_MVSparseWithBitmask.alloc", {}, {dynamic});
    r.allocToArray = p.symbol("_MVSparseWithBitmask.alloc", {}, {dense});
    r.allocType = p.symbol("_MTSparseWithBitmask.alloc", {}, {sparse});
    r.allocTypeToArray = p.symbol("_MTSparseWithBitmask.alloc", {}, {dense});
    r.getType = p.symbol("_MVSparseWithBitmask.get_type", {sparse}, {p.meta(sparse)});
    r.getTypeToSparse = p.symbol("_MVSparseWithBitmask.get_type", {sparse}, {sparse});
    r.getTypeType = p.symbol("_MTSparseWithBitmask.get_type", {sparse}, {p.meta(sparse)});
    r.toDense = p.symbol("_MVtarsel.sparse_with_bitmask_to_dense", {sparse}, {dense});
    r.toDenseType = p.symbol("_MTtarsel.sparse_with_bitmask_to_dense", {sparse}, {p.meta(dense)});
    r.program = p.build();
    return r;
  }();
  return s;
}

void run(uint32_t symbol, std::vector<Register> &bank, std::size_t inputCount) {
  callKernel(sparseProgram().program, symbol, bank, inputCount);
}

/// A masked tensor over test-owned blocks: values (rank 1) and a bitmask.
Register sparseRegister(std::vector<std::byte> &values, ScalarType type, int64_t count, std::vector<std::byte> &bitmask,
                        std::vector<int64_t> shape, std::vector<int64_t> bitmaskStrides = {}) {
  return TarselRuntime::Operand(SharedMaskedTensor(arrayOver(values, type, {count}),
                                                   arrayOver(bitmask, ScalarType::uint1, std::move(shape),
                                                             std::move(bitmaskStrides))));
}

const SharedMaskedTensor *sparseIn(const Register &reg) {
  return reg ? reg->getIf<TarselRuntime::Operand::Kind::sharedMaskedTensor>() : nullptr;
}

const SharedMaskedTensorRequirements declaredType(NDArrayDescriptor(ScalarType::int32, {3}, {}, {1}, {0}),
                                                  NDArrayDescriptor(ScalarType::uint1, {2, 3}, {}, {1, 1}, {0, 1}));

// --- SparseWithBitmask.alloc ----------------------------------------------------

TEST(SparseWithBitmaskKernelsTest, AllocAllocatesBothArraysOfTheDeclaredType) {
  const SparseProgram &s = sparseProgram();
  // With no input, an empty register, or a type operand of another shape:
  // the declared type decides.
  const OperandType other = OperandType::sharedMaskedTensor(SharedMaskedTensorRequirements(
      NDArrayDescriptor(ScalarType::float32, {9}), NDArrayDescriptor(ScalarType::uint1, {3, 3})));
  for (const std::vector<Register> &inputs :
       {std::vector<Register>{}, std::vector<Register>{std::nullopt}, std::vector<Register>{typeRegister(other)}}) {
    std::vector<Register> bank = inputs;
    bank.push_back(std::nullopt);
    run(s.alloc, bank, inputs.size());
    const SharedMaskedTensor *tensor = sparseIn(bank.back());
    ASSERT_NE(tensor, nullptr);
    EXPECT_EQ(tensor->values.scalarType(), ScalarType::int32);
    EXPECT_EQ(tensor->values.shape().toVector(), std::vector<int64_t>{3});
    EXPECT_EQ(tensor->bitmask.scalarType(), ScalarType::uint1);
    EXPECT_EQ(tensor->bitmask.shape().toVector(), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(tensor->bitmask.strides().toVector(), (std::vector<int64_t>{3, 1}));
    EXPECT_NE(tensor->values.storage().box(), tensor->bitmask.storage().box());
    EXPECT_GE(tensor->values.storage().availableByteCount(), 12);
    EXPECT_GE(tensor->bitmask.storage().availableByteCount(), 1);
  }
}

TEST(SparseWithBitmaskKernelsTest, AllocRefusals) {
  const SparseProgram &s = sparseProgram();
  const OperandType arrayType = OperandType::ndArray(NDArrayDescriptor(ScalarType::int32, {2, 3}));
  expectRefusals(s.program, "SparseWithBitmask.alloc",
                 {
                     {"declared array", s.allocToArray, {}, "Could not allocate SparseWithBitmask when output is not SparseWithBitmask"},
                     {"array type operand", s.alloc, {typeRegister(arrayType)},
                      "Non SparseWithBitmask operand was passed to SparseWithBitmask.alloc"},
                     {"scalar operand", s.alloc, {scalarRegister(ScalarType::int32, 0)},
                      "Non SparseWithBitmask operand was passed to SparseWithBitmask.alloc"},
                     {"dynamic value count", s.allocDynamic, {},
                      "SharedMaskedTensorRequirements must be resolved when creating SharedMaskedTensor."},
                     {"declared type", s.allocTypeToArray, {},
                      "SharedMaskedTensor.get_type has non-tensor output ndArray<int32, [2, 3]>"},
                 });
}

TEST(SparseWithBitmaskKernelsTest, AllocTypeInferencePassesTheDeclaredTypeThrough) {
  const SparseProgram &s = sparseProgram();
  std::vector<Register> bank{std::nullopt};
  run(s.allocType, bank, 0);
  ASSERT_NE(typeIn(bank[0]), nullptr);
  EXPECT_EQ(*typeIn(bank[0]), OperandType::sharedMaskedTensor(declaredType));
}

// --- SparseWithBitmask.get_type ---------------------------------------------------

TEST(SparseWithBitmaskKernelsTest, GetTypeDescribesBothArraysOfTheInput) {
  const SparseProgram &s = sparseProgram();
  std::vector<std::byte> values(10), bitmask(1);
  // Another scalar type and shape than declared: the input's own count.
  std::vector<Register> bank{sparseRegister(values, ScalarType::float16, 5, bitmask, {2, 4}), std::nullopt};
  run(s.getType, bank, 1);
  ASSERT_NE(typeIn(bank[1]), nullptr);
  EXPECT_EQ(*typeIn(bank[1]), OperandType::sharedMaskedTensor(SharedMaskedTensorRequirements(
                                  NDArrayDescriptor(ScalarType::float16, {5}, {}, {1}, {0}),
                                  NDArrayDescriptor(ScalarType::uint1, {2, 4}, {}, {1, 1}, {0, 1}))));
}

TEST(SparseWithBitmaskKernelsTest, GetTypeRefusals) {
  const SparseProgram &s = sparseProgram();
  std::vector<std::byte> values(12), bitmask(1), block(12);
  const Register tensor = sparseRegister(values, ScalarType::int32, 3, bitmask, {2, 3});
  expectRefusals(s.program, "SparseWithBitmask.get_type",
                 {
                     {"declared without meta", s.getTypeToSparse, {tensor},
                      "SparseWithBitmask.get_type has non-sparse-with-bitmask output? sharedMaskedTensor<int32, [2, 3]>"},
                     {"array input", s.getType, {arrayRegister(arrayOver(block, ScalarType::int32, {3}))},
                      "Asked for SharedMaskedTensor operand but operand was an ndArray"},
                     {"empty input", s.getType, {std::nullopt}, "Asked for SharedMaskedTensor operand but operand was nil"},
                     {"no input", s.getType, {}, "Asked for SharedMaskedTensor operand but operand was nil"},
                 });
  EXPECT_EQ(kernelRefusal("SparseWithBitmask.get_type",
                          [&] { TarselRuntime::resolveBuiltinKernel(resolutionContext(s.program, s.getTypeType, Mode::fast)); }),
            "SparseWithBitmask.get_type does not support type inference");
}

// --- tarsel.sparse_with_bitmask_to_dense --------------------------------------------

/// Element `index` of `width` bits from packed or whole-byte storage (the
/// test's own reference for the kernel's reads and writes).
uint64_t elementAt(const std::vector<std::byte> &bytes, int64_t index, int width) {
  if (width >= 8) {
    uint64_t value = 0;
    std::memcpy(&value, bytes.data() + index * (width / 8), std::size_t(width / 8));
    return value;
  }
  uint64_t value = 0;
  for (int bit = 0; bit < width; ++bit) {
    const int64_t position = index * width + bit;
    value |= uint64_t((uint8_t(bytes[std::size_t(position / 8)]) >> (position % 8)) & 1u) << bit;
  }
  return value;
}

void setElementAt(std::vector<std::byte> &bytes, int64_t index, int width, uint64_t value) {
  if (width >= 8) {
    std::memcpy(bytes.data() + index * (width / 8), &value, std::size_t(width / 8));
    return;
  }
  for (int bit = 0; bit < width; ++bit) {
    const int64_t position = index * width + bit;
    auto &byte = reinterpret_cast<uint8_t &>(bytes[std::size_t(position / 8)]);
    byte = uint8_t((byte & ~(1u << (position % 8))) | (((value >> bit) & 1u) << (position % 8)));
  }
}

/// The dense bytes the expansion must give: position j takes the next value
/// when bit j is set, else zero bits.
std::vector<std::byte> referenceDense(const std::vector<std::byte> &bitmask, const std::vector<std::byte> &values,
                                      int64_t count, int width, std::vector<std::byte> dense) {
  int64_t next = 0;
  for (int64_t j = 0; j < count; ++j) {
    const bool present = elementAt(bitmask, j, 1) != 0;
    setElementAt(dense, j, width, present ? elementAt(values, next++, width) : 0);
  }
  return dense;
}

TEST(SparseWithBitmaskKernelsTest, ExpandsTheValuesIntoTheirPositions) {
  const SparseProgram &s = sparseProgram();
  std::vector<std::byte> values = bytesOf<int32_t>({7, 8, 9}), bitmask{std::byte{0b00100101}};
  std::vector<std::byte> out(24, std::byte{0xAA});
  std::vector<Register> bank{sparseRegister(values, ScalarType::int32, 3, bitmask, {2, 3}),
                             arrayRegister(arrayOver(out, ScalarType::int32, {2, 3}))};
  run(s.toDense, bank, 1);
  EXPECT_EQ(valuesIn<int32_t>(out), (std::vector<int32_t>{7, 0, 8, 0, 0, 9}));
}

TEST(SparseWithBitmaskKernelsTest, AbsentPositionsAreZeroBitsAndSurplusValuesAreIgnored) {
  const SparseProgram &s = sparseProgram();
  // float32: absent positions are +0.0 even over an output holding -0.0.
  std::vector<std::byte> values = bytesOf<float>({-1.5f, 2.5f, 99.0f, 98.0f}), bitmask{std::byte{0b0110}};
  std::vector<std::byte> out = bytesOf<uint32_t>({0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u});
  std::vector<Register> bank{sparseRegister(values, ScalarType::float32, 4, bitmask, {4}),
                             arrayRegister(arrayOver(out, ScalarType::float32, {4}))};
  run(s.toDense, bank, 1);
  EXPECT_EQ(valuesIn<uint32_t>(out), (std::vector<uint32_t>{0, 0xBFC00000u, 0x40200000u, 0}));
  // An all-zero bitmask reads no value, so there may be none.
  std::vector<std::byte> none, zeros(2);
  std::vector<std::byte> dense(11 * 2, std::byte{0x55});
  bank = {sparseRegister(none, ScalarType::float16, 0, zeros, {11}), arrayRegister(arrayOver(dense, ScalarType::float16, {11}))};
  run(s.toDense, bank, 1);
  EXPECT_EQ(dense, std::vector<std::byte>(22));
}

TEST(SparseWithBitmaskKernelsTest, EverySupportedTypeExpandsLikeTheReferenceWithAnyWorkerCount) {
  const SparseProgram &s = sparseProgram();
  // Enough positions for several blocks and a partial last byte.
  const int64_t count = 70001;
  std::mt19937 random(7);
  std::vector<std::byte> bitmask(std::size_t((count + 7) / 8));
  for (std::byte &b : bitmask)
    b = std::byte(random() & 0xFF);
  // Whole runs of set and clear bits as well.
  std::fill(bitmask.begin() + 100, bitmask.begin() + 400, std::byte{0xFF});
  std::fill(bitmask.begin() + 500, bitmask.begin() + 900, std::byte{0x00});
  for (ScalarType type : {ScalarType::bool_, ScalarType::uint8, ScalarType::int8, ScalarType::int16, ScalarType::uint16,
                          ScalarType::int32, ScalarType::uint32, ScalarType::int64, ScalarType::uint64,
                          ScalarType::float16, ScalarType::float32, ScalarType::float64, ScalarType::bfloat16,
                          ScalarType::float8e5m2, ScalarType::float8e4m3fn, ScalarType::int2, ScalarType::int3,
                          ScalarType::int4, ScalarType::int5, ScalarType::int6, ScalarType::int7, ScalarType::uint1,
                          ScalarType::uint2, ScalarType::uint3, ScalarType::uint4, ScalarType::uint5, ScalarType::uint6,
                          ScalarType::uint7}) {
    const int width = TarselNumerics::bitCount(type);
    std::vector<std::byte> values(denseBytes(type, count));
    for (std::byte &b : values)
      b = std::byte(random() & 0xFF);
    const std::vector<std::byte> expected =
        referenceDense(bitmask, values, count, width, std::vector<std::byte>(denseBytes(type, count), std::byte{0xC3}));
    forEachWorkerCount([&](std::size_t workers) {
      std::vector<std::byte> out(denseBytes(type, count), std::byte{0xC3});
      std::vector<Register> bank{sparseRegister(values, type, count, bitmask, {count}),
                                 arrayRegister(arrayOver(out, type, {count}))};
      run(s.toDense, bank, 1);
      EXPECT_TRUE(out == expected) << TarselNumerics::name(type) << ", " << workers << " workers";
    });
  }
}

TEST(SparseWithBitmaskKernelsTest, Int4ValuesAreReadAndWrittenPackedLowNibbleFirst) {
  const SparseProgram &s = sparseProgram();
  // Values 3, -2, 5 packed: 0xE3, 0x05. Bitmask 0b1011 over 4 positions.
  std::vector<std::byte> values{std::byte{0xE3}, std::byte{0x05}}, bitmask{std::byte{0b1011}};
  std::vector<std::byte> out(2, std::byte{0xFF});
  std::vector<Register> bank{sparseRegister(values, ScalarType::int4, 3, bitmask, {4}),
                             arrayRegister(arrayOver(out, ScalarType::int4, {4}))};
  run(s.toDense, bank, 1);
  EXPECT_EQ(out, (std::vector<std::byte>{std::byte{0xE3}, std::byte{0x50}}));
}

TEST(SparseWithBitmaskKernelsTest, StridedBitmasksAndOutputsAreReadAndWrittenInRowMajorOrder) {
  const SparseProgram &s = sparseProgram();
  // A [2, 3] bitmask whose rows are 8 bits apart: row 0 bits 0-2, row 1 bits 8-10.
  std::vector<std::byte> bitmask{std::byte{0b101}, std::byte{0b110}};
  std::vector<std::byte> values = bytesOf<int16_t>({10, 20, 30, 40});
  // A transposed [2, 3] output: element [r, c] at 2c + r.
  std::vector<std::byte> out(12, std::byte{0x11});
  std::vector<Register> bank{sparseRegister(values, ScalarType::int16, 4, bitmask, {2, 3}, {8, 1}),
                             arrayRegister(arrayOver(out, ScalarType::int16, {2, 3}, {1, 2}))};
  run(s.toDense, bank, 1);
  // Row-major: [[10, 0, 20], [0, 30, 40]].
  EXPECT_EQ(valuesIn<int16_t>(out), (std::vector<int16_t>{10, 0, 0, 30, 20, 40}));
}

TEST(SparseWithBitmaskKernelsTest, AnOutputSharingTheValuesBytesIsWrittenAfterTheyAreRead) {
  const SparseProgram &s = sparseProgram();
  // The output is the values' own storage: [1, 2, 3, 4] expanded by 0b1101.
  std::vector<std::byte> storage = bytesOf<int32_t>({1, 2, 3, 4}), bitmask{std::byte{0b1101}};
  std::vector<Register> bank{sparseRegister(storage, ScalarType::int32, 3, bitmask, {4}),
                             arrayRegister(arrayOver(storage, ScalarType::int32, {4}))};
  run(s.toDense, bank, 1);
  EXPECT_EQ(valuesIn<int32_t>(storage), (std::vector<int32_t>{1, 0, 2, 3}));
}

TEST(SparseWithBitmaskKernelsTest, UnsupportedValueTypes) {
  const SparseProgram &s = sparseProgram();
  for (ScalarType type : {ScalarType::cfloat32, ScalarType::cfloat16, ScalarType::cfloat64, ScalarType::int128,
                          ScalarType::uint128, ScalarType::float8e8m0fn, ScalarType::float4e2m1fn}) {
    std::vector<std::byte> values(32), bitmask(1, std::byte{1}), out(32, std::byte{0x44});
    std::vector<Register> bank{sparseRegister(values, type, 1, bitmask, {1}), arrayRegister(arrayOver(out, type, {1}))};
    try {
      run(s.toDense, bank, 1);
      ADD_FAILURE() << "no error for " << TarselNumerics::name(type);
    } catch (const TarselRuntime::KernelError &error) {
      EXPECT_EQ(error.kernelName(), "tarsel.sparse_with_bitmask_to_dense");
      EXPECT_EQ(error.kind(), TarselRuntime::KernelError::Kind(TarselRuntime::KernelError::UnsupportedType{type}));
      if (type == ScalarType::cfloat32)
        EXPECT_EQ(std::string(error.what()),
                  "Kernel tarsel.sparse_with_bitmask_to_dense does not support scalar type cfloat32.");
    }
    EXPECT_EQ(out, std::vector<std::byte>(32, std::byte{0x44}));
  }
}

TEST(SparseWithBitmaskKernelsTest, ExpansionRefusalsLeaveTheOutputAsItWas) {
  const SparseProgram &s = sparseProgram();
  std::vector<std::byte> values = bytesOf<int32_t>({7, 8}), bitmask{std::byte{0b111}}, twoRows(24);
  const struct {
    const char *what;
    Register input;
    ScalarType outputType;
    std::vector<int64_t> outputShape;
    std::string message;
  } rows[] = {
      {"more set bits than values", sparseRegister(values, ScalarType::int32, 2, bitmask, {3}), ScalarType::int32, {3},
       "The bitmask has 3 set bits, but there are only 2 values."},
      {"output shape", sparseRegister(values, ScalarType::int32, 2, bitmask, {3}), ScalarType::int32, {2},
       "Expected the output to have the bitmask's shape [3], but it has shape [2]."},
      {"output shape of the same count", sparseRegister(values, ScalarType::int32, 2, bitmask, {3}), ScalarType::int32,
       {3, 1}, "Expected the output to have the bitmask's shape [3], but it has shape [3, 1]."},
      {"output type", sparseRegister(values, ScalarType::int32, 2, bitmask, {3}), ScalarType::uint32, {3},
       "Expected the output to have scalar type int32, but it has uint32."},
      {"bitmask type", TarselRuntime::Operand(SharedMaskedTensor(arrayOver(values, ScalarType::int32, {2}),
                                                                 arrayOver(bitmask, ScalarType::uint8, {1}))),
       ScalarType::int32, {1}, "Expected the bitmask to have scalar type uint1, but it has uint8."},
      {"values rank", TarselRuntime::Operand(SharedMaskedTensor(arrayOver(twoRows, ScalarType::int32, {2, 3}),
                                                                arrayOver(bitmask, ScalarType::uint1, {3}))),
       ScalarType::int32, {3}, "Expected the values to have rank 1, but they have rank 2."},
  };
  for (const auto &row : rows) {
    std::vector<std::byte> out(16, std::byte{0x66});
    std::vector<Register> bank{row.input, arrayRegister(arrayOver(out, row.outputType, row.outputShape))};
    EXPECT_EQ(kernelRefusal("tarsel.sparse_with_bitmask_to_dense", [&] { run(s.toDense, bank, 1); }), row.message)
        << row.what;
    EXPECT_EQ(out, std::vector<std::byte>(16, std::byte{0x66})) << row.what;
  }
  std::vector<std::byte> block(12);
  std::vector<Register> notSparse{arrayRegister(arrayOver(block, ScalarType::int32, {3})),
                                  arrayRegister(arrayOver(block, ScalarType::int32, {3}))};
  EXPECT_EQ(kernelRefusal("tarsel.sparse_with_bitmask_to_dense", [&] { run(s.toDense, notSparse, 1); }),
            "Asked for SharedMaskedTensor operand but operand was an ndArray");
}

TEST(SparseWithBitmaskKernelsTest, TypeInferenceGivesTheDenseArrayOfTheValuesTypeAndTheBitmaskShape) {
  const SparseProgram &s = sparseProgram();
  const OperandType type = OperandType::sharedMaskedTensor(SharedMaskedTensorRequirements(
      NDArrayDescriptor(ScalarType::bfloat16, {-1}), NDArrayDescriptor(ScalarType::uint1, {4, -1, 2})));
  std::vector<Register> bank{typeRegister(type), std::nullopt};
  run(s.toDenseType, bank, 1);
  ASSERT_NE(typeIn(bank[1]), nullptr);
  EXPECT_EQ(*typeIn(bank[1]),
            OperandType::ndArray(NDArrayDescriptor(ScalarType::bfloat16, {4, -1, 2}, {}, {1, 1, 1}, {0, 1, 2})));
  std::vector<std::byte> values(12), bitmask(1);
  expectRefusals(s.program, "tarsel.sparse_with_bitmask_to_dense",
                 {
                     {"array type", s.toDenseType, {typeRegister(OperandType::ndArray(NDArrayDescriptor(ScalarType::int32, {3})))},
                      "Expected SparseWithBitmask input"},
                     {"a tensor, not its type", s.toDenseType, {sparseRegister(values, ScalarType::int32, 3, bitmask, {2, 3})},
                      "Expected SparseWithBitmask input"},
                     {"two inputs", s.toDenseType, {typeRegister(type), typeRegister(type)}, "Expected 1 input, but got 2."},
                 });
}

} // namespace
