// The reshape kernel "tarsel.reshape": shape resolution in type inference,
// the element copy in the value phase.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace KernelTests;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::OperandType;
using TarselRuntime::Register;

struct ReshapeProgram {
  ProgramPointer program;
  uint32_t value = 0; // _MVtarsel.reshape
  uint32_t type = 0;  // _MTtarsel.reshape
};

const ReshapeProgram &reshapeProgram() {
  static const ReshapeProgram r = [] {
    KernelProgramBuilder p;
    const uint32_t data = p.array(ScalarType::float32, {-1});
    const uint32_t shape = p.array(ScalarType::int32, {-1});
    ReshapeProgram s;
    s.value = p.symbol("_MVtarsel.reshape", {data, shape}, {data});
    s.type = p.symbol("_MTtarsel.reshape", {data, shape}, {p.meta(data)});
    s.program = p.build();
    return s;
  }();
  return r;
}

void run(uint32_t symbol, std::vector<Register> &bank, std::size_t inputCount) {
  callKernel(reshapeProgram().program, symbol, bank, inputCount);
}

/// The shape type inference gives an input of `inputShape` with the
/// requested int32 entries; the refusal text when it refuses.
std::string inferredShape(const std::vector<int64_t> &inputShape, const std::vector<int32_t> &requested) {
  std::vector<std::byte> entries(requested.size() * 4);
  if (!entries.empty())
    std::memcpy(entries.data(), requested.data(), entries.size());
  std::vector<Register> bank{arrayTypeRegister(ScalarType::float16, inputShape),
                             arrayRegister(arrayOver(entries, ScalarType::int32, {int64_t(requested.size())})),
                             std::nullopt};
  const std::string refusal = kernelRefusal("tarsel.reshape", [&] { run(reshapeProgram().type, bank, 2); });
  if (refusal != "no error")
    return refusal;
  const OperandType *type = typeIn(bank[2]);
  if (!type || !type->ndArrayDescriptor())
    return "no array type";
  const NDArrayDescriptor &descriptor = *type->ndArrayDescriptor();
  const std::size_t rank = descriptor.shape().size();
  if (descriptor != NDArrayDescriptor(ScalarType::float16, descriptor.shape(), {}, std::vector<int64_t>(rank, 1),
                                      TarselRuntime::identityOrdering(rank)))
    return "not the dense float16 layout";
  return TarselRuntime::formatIntList(descriptor.shape());
}

TEST(ReshapeKernelTest, TypeInferenceResolvesTheRequestedShape) {
  const int32_t big = std::numeric_limits<int32_t>::max();
  const struct {
    std::vector<int64_t> input;
    std::vector<int32_t> requested;
    std::string expected;
  } rows[] = {
      {{2, 3}, {3, -1}, "[3, 2]"},
      {{2, 3}, {-1}, "[6]"},
      {{2, 3}, {2, 3}, "[2, 3]"},
      // Any negative entry is the unknown one.
      {{2, 3}, {-5, 3}, "[2, 3]"},
      // Zero entries stay out of the known product.
      {{6}, {0, -1}, "[0, 6]"},
      // A count that does not divide is truncated here and refused later.
      {{10}, {-1, 4}, "[2, 4]"},
      {{}, {}, "[]"},
      {{}, {1, 1}, "[1, 1]"},
      {{}, {-1}, "[1]"},
      {{1, 1}, {}, "[]"},
      {{2, 3}, {-1, -1}, "The output shape must have at most one unknown dimension, but it has 2."},
      {{2, 3}, {-1, 2, -3}, "The output shape must have at most one unknown dimension, but it has 2."},
      {{2, 3}, {4, 2}, "The output shape must have the same number of elements as the input shape. Got [2, 3] -> [4, 2]"},
      {{5}, {}, "The output shape must have the same number of elements as the input shape. Got [5] -> []"},
      {{6}, {0, 6}, "The output shape must have the same number of elements as the input shape. Got [6] -> [0, 6]"},
      {{0, 3}, {-1}, "Input shape can not be empty when inferring an unknown dimension."},
      // A dynamic input extent gives a negative count.
      {{-1, 3}, {-1}, "Input shape can not be empty when inferring an unknown dimension."},
      {{2}, {big, big, big}, "The element count of shape [2147483647, 2147483647, 2147483647] does not fit in 64 bits."},
  };
  for (const auto &row : rows)
    EXPECT_EQ(inferredShape(row.input, row.requested), row.expected)
        << TarselRuntime::formatIntList(row.input) << " requested " << row.requested.size() << " entries";
}

TEST(ReshapeKernelTest, ShapeParametersOfFourIntegerTypesAreReadThroughTheirStrides) {
  const ReshapeProgram &r = reshapeProgram();
  const struct {
    const char *what;
    ScalarType type;
    std::vector<std::byte> bytes;
    std::vector<int64_t> strides;
    std::vector<int64_t> inputShape;
    std::vector<int64_t> expected;
  } rows[] = {
      {"int16 -1 is unknown", ScalarType::int16, bytesOf<int16_t>({-1, 4}), {}, {8}, {2, 4}},
      {"uint16 65535 is a size", ScalarType::uint16, bytesOf<uint16_t>({65535}), {}, {65535}, {65535}},
      {"uint32 4294967295 is a size", ScalarType::uint32, bytesOf<uint32_t>({4294967295u}), {}, {4294967295}, {4294967295}},
      {"int32 every other element", ScalarType::int32, bytesOf<int32_t>({3, 99, 5, 99}), {2}, {15}, {3, 5}},
  };
  for (const auto &row : rows) {
    std::vector<std::byte> bytes = row.bytes;
    const int64_t count = row.strides.empty() ? int64_t(bytes.size()) / TarselNumerics::byteCount(row.type) : 2;
    std::vector<Register> bank{arrayTypeRegister(ScalarType::int8, row.inputShape),
                               arrayRegister(arrayOver(bytes, row.type, {count}, row.strides)), std::nullopt};
    run(r.type, bank, 2);
    ASSERT_NE(typeIn(bank[2]), nullptr) << row.what;
    EXPECT_EQ(typeIn(bank[2])->ndArrayDescriptor()->shape(), row.expected) << row.what;
    EXPECT_EQ(typeIn(bank[2])->ndArrayDescriptor()->scalarType(), ScalarType::int8) << row.what;
  }
}

TEST(ReshapeKernelTest, TypeInferenceRefusals) {
  const ReshapeProgram &r = reshapeProgram();
  std::vector<std::byte> i64 = bytesOf<int64_t>({6}), f32 = bytesOf<float>({6}), matrix = bytesOf<int32_t>({2, 3});
  std::vector<std::byte> data(24);
  const Register input = arrayRegister(arrayOver(data, ScalarType::float32, {6}));
  const Register shape = arrayRegister(arrayOver(matrix, ScalarType::int32, {2}));
  expectRefusals(r.program, "tarsel.reshape",
                 {
                     {"int64 shape", r.type, {input, arrayRegister(arrayOver(i64, ScalarType::int64, {1}))},
                      "Expected shape parameter to be int16, int32, uint16, or uint32. Got int64."},
                     {"float32 shape", r.type, {input, arrayRegister(arrayOver(f32, ScalarType::float32, {1}))},
                      "Expected shape parameter to be int16, int32, uint16, or uint32. Got float32."},
                     {"rank 2 shape", r.type, {input, arrayRegister(arrayOver(matrix, ScalarType::int32, {1, 2}))},
                      "Expected shape parameter to be 1-dimensional, but got rank 2."},
                     {"shape known only as a type", r.type, {input, arrayTypeRegister(ScalarType::int32, {2})},
                      "Expected shape parameter to be available during type inference (param intent)."},
                     {"scalar input", r.type, {scalarRegister(ScalarType::float32, 0), shape},
                      "Expected first input to be a tensor."},
                     {"one input", r.type, {input}, "Expected 2 inputs, but got 1."},
                 });
  std::vector<Register> twoOutputs{input, shape, std::nullopt, std::nullopt};
  EXPECT_EQ(kernelRefusal("tarsel.reshape", [&] { run(r.type, twoOutputs, 2); }), "Expected 1 output, but got 2.");
}

/// The float32 values 0, 1, 2, ... in a block of `count` elements.
std::vector<std::byte> counting(int count) {
  std::vector<std::byte> bytes(std::size_t(count) * 4);
  for (int i = 0; i < count; ++i) {
    const float value = float(i);
    std::memcpy(bytes.data() + i * 4, &value, 4);
  }
  return bytes;
}

TEST(ReshapeKernelTest, TheValuePhaseCopiesElementsInRowMajorOrderThroughBothLayouts) {
  const ReshapeProgram &r = reshapeProgram();
  std::vector<std::byte> shape = bytesOf<int32_t>({6});
  const struct {
    const char *what;
    std::vector<int64_t> inShape, inStrides, outShape, outStrides;
    std::vector<float> expected; // the output block, element by element
  } rows[] = {
      {"dense", {2, 3}, {}, {3, 2}, {}, {0, 1, 2, 3, 4, 5}},
      // [3, 2] transposed over [[0, 1, 2], [3, 4, 5]]: row-major 0, 3, 1, 4, 2, 5.
      {"transposed input", {3, 2}, {1, 3}, {6}, {}, {0, 3, 1, 4, 2, 5}},
      {"broadcast input", {2, 3}, {0, 1}, {6}, {}, {0, 1, 2, 0, 1, 2}},
      // Output [2, 3] stored column-major: element [r, c] at 2c + r.
      {"transposed output", {6}, {}, {2, 3}, {1, 2}, {0, 3, 1, 4, 2, 5}},
  };
  for (const auto &row : rows) {
    std::vector<std::byte> in = counting(6), out(24, std::byte{0xEE});
    std::vector<Register> bank{arrayRegister(arrayOver(in, ScalarType::float32, row.inShape, row.inStrides)),
                               arrayRegister(arrayOver(shape, ScalarType::int32, {1})),
                               arrayRegister(arrayOver(out, ScalarType::float32, row.outShape, row.outStrides))};
    run(r.value, bank, 2);
    EXPECT_EQ(valuesIn<float>(out), row.expected) << row.what;
  }
}

TEST(ReshapeKernelTest, PackedAndByteElementsKeepTheirWidth) {
  const ReshapeProgram &r = reshapeProgram();
  std::vector<std::byte> shape = bytesOf<int32_t>({6});
  // Six int4 elements fill three bytes; the fourth byte is not touched.
  std::vector<std::byte> in{std::byte{0x21}, std::byte{0x43}, std::byte{0x65}}, out(4, std::byte{0xAA});
  std::vector<Register> bank{arrayRegister(arrayOver(in, ScalarType::int4, {2, 3})),
                             arrayRegister(arrayOver(shape, ScalarType::int32, {1})),
                             arrayRegister(arrayOver(out, ScalarType::int4, {6}))};
  run(r.value, bank, 2);
  EXPECT_EQ(out, (std::vector<std::byte>{std::byte{0x21}, std::byte{0x43}, std::byte{0x65}, std::byte{0xAA}}));
  // Transposed: [3, 2] over elements 1 … 6 reads 1, 4, 2, 5, 3, 6.
  std::fill(out.begin(), out.end(), std::byte{0xAA});
  bank = {arrayRegister(arrayOver(in, ScalarType::int4, {3, 2}, {1, 3})), arrayRegister(arrayOver(shape, ScalarType::int32, {1})),
          arrayRegister(arrayOver(out, ScalarType::int4, {6}))};
  run(r.value, bank, 2);
  EXPECT_EQ(out, (std::vector<std::byte>{std::byte{0x41}, std::byte{0x52}, std::byte{0x63}, std::byte{0xAA}}));
  std::vector<std::byte> bools{std::byte{1}, std::byte{0}, std::byte{1}, std::byte{1}, std::byte{0}, std::byte{1}},
      boolOut(7, std::byte{0xAA});
  bank = {arrayRegister(arrayOver(bools, ScalarType::bool_, {3, 2})), arrayRegister(arrayOver(shape, ScalarType::int32, {1})),
          arrayRegister(arrayOver(boolOut, ScalarType::bool_, {6}))};
  run(r.value, bank, 2);
  std::vector<std::byte> expected = bools;
  expected.push_back(std::byte{0xAA});
  EXPECT_EQ(boolOut, expected);
}

TEST(ReshapeKernelTest, AnOutputSharingTheInputBytesGetsTheResultOfSeparateStorage) {
  const ReshapeProgram &r = reshapeProgram();
  std::vector<std::byte> shape = bytesOf<int32_t>({6});
  // The transposed input and the dense output are the same six floats.
  std::vector<std::byte> storage = counting(6);
  std::vector<Register> bank{arrayRegister(arrayOver(storage, ScalarType::float32, {3, 2}, {1, 3})),
                             arrayRegister(arrayOver(shape, ScalarType::int32, {1})),
                             arrayRegister(arrayOver(storage, ScalarType::float32, {6}))};
  run(r.value, bank, 2);
  EXPECT_EQ(valuesIn<float>(storage), (std::vector<float>{0, 3, 1, 4, 2, 5}));
}

TEST(ReshapeKernelTest, AnInferredShapeThatDoesNotDivideIsRefusedByTheValuePhase) {
  const ReshapeProgram &r = reshapeProgram();
  EXPECT_EQ(inferredShape({10}, {-1, 4}), "[2, 4]");
  std::vector<std::byte> in = counting(10), out(32, std::byte{0x5C}), shape = bytesOf<int32_t>({-1, 4});
  std::vector<Register> bank{arrayRegister(arrayOver(in, ScalarType::float32, {10})),
                             arrayRegister(arrayOver(shape, ScalarType::int32, {2})),
                             arrayRegister(arrayOver(out, ScalarType::float32, {2, 4}))};
  EXPECT_EQ(kernelRefusal("tarsel.reshape", [&] { run(r.value, bank, 2); }),
            "Input and output must have the same number of elements. Got input: 10, output: 8");
  EXPECT_EQ(out, std::vector<std::byte>(32, std::byte{0x5C}));
}

TEST(ReshapeKernelTest, ValuePhaseRefusals) {
  const ReshapeProgram &r = reshapeProgram();
  std::vector<std::byte> in = counting(6), out(24, std::byte{0x5C}), shape = bytesOf<int32_t>({6});
  const Register parameter = arrayRegister(arrayOver(shape, ScalarType::int32, {1}));
  const TarselRuntime::NDArrayUnownedView reversed(in.data(), 24, 20, ScalarType::float32, std::vector<int64_t>{6},
                                                   std::vector<int64_t>{-1});
  const struct {
    const char *what;
    Register input;
    Register output;
    std::string message;
  } rows[] = {
      {"scalar types", arrayRegister(arrayOver(in, ScalarType::float32, {6})),
       arrayRegister(arrayOver(out, ScalarType::int32, {6})),
       "Input and output scalar types must match. Got input: float32, output: int32"},
      {"counts", arrayRegister(arrayOver(in, ScalarType::float32, {6})),
       arrayRegister(arrayOver(out, ScalarType::float32, {5})),
       "Input and output must have the same number of elements. Got input: 6, output: 5"},
      {"negative strides", TarselRuntime::Operand(TarselRuntime::UnsafeNDArrayReference{reversed}),
       arrayRegister(arrayOver(out, ScalarType::float32, {6})),
       "Can't make buffer over ndArray with negative strides. Use pointer directly"},
  };
  for (const auto &row : rows) {
    std::vector<Register> bank{row.input, parameter, row.output};
    EXPECT_EQ(kernelRefusal("tarsel.reshape", [&] { run(r.value, bank, 2); }), row.message) << row.what;
    EXPECT_EQ(out, std::vector<std::byte>(24, std::byte{0x5C})) << row.what;
  }
  std::vector<Register> oneInput{arrayRegister(arrayOver(in, ScalarType::float32, {6})),
                                 arrayRegister(arrayOver(out, ScalarType::float32, {6}))};
  EXPECT_EQ(kernelRefusal("tarsel.reshape", [&] { run(r.value, oneInput, 1); }), "Expected 2 inputs, but got 1.");
}

TEST(ReshapeKernelTest, EmptyArraysWriteNothing) {
  const ReshapeProgram &r = reshapeProgram();
  std::vector<std::byte> in(4), out(4, std::byte{0x5C}), shape = bytesOf<int32_t>({0, 7});
  std::vector<Register> bank{arrayRegister(arrayOver(in, ScalarType::float32, {7, 0})),
                             arrayRegister(arrayOver(shape, ScalarType::int32, {2})),
                             arrayRegister(arrayOver(out, ScalarType::float32, {0, 7}))};
  run(r.value, bank, 2);
  EXPECT_EQ(out, std::vector<std::byte>(4, std::byte{0x5C}));
}

TEST(ReshapeKernelTest, ALargeTransposedCopyIsTheSameWithAnyWorkerCount) {
  const ReshapeProgram &r = reshapeProgram();
  const int rows = 1024, columns = 768;
  std::vector<std::byte> in = counting(rows * columns), shape = bytesOf<int32_t>({rows * columns});
  std::vector<float> expected;
  for (int c = 0; c < columns; ++c)
    for (int row = 0; row < rows; ++row)
      expected.push_back(float(row * columns + c));
  forEachWorkerCount([&](std::size_t workers) {
    std::vector<std::byte> out(in.size());
    std::vector<Register> bank{arrayRegister(arrayOver(in, ScalarType::float32, {columns, rows}, {1, columns})),
                               arrayRegister(arrayOver(shape, ScalarType::int32, {1})),
                               arrayRegister(arrayOver(out, ScalarType::float32, {rows * columns}))};
    run(r.value, bank, 2);
    EXPECT_TRUE(valuesIn<float>(out) == expected) << workers << " workers";
  });
}

} // namespace
