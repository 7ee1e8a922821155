// The array built-ins: NDArray.alloc, alloc_view, alloc_const, copy, load
// and get_type, called through the built-in kernel table.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "TarselRuntime/Arrays/SharedBytes.h"
#include "TarselRuntime/Kernel/InferenceValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace KernelTests;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::OperandType;
using TarselRuntime::Register;
using TarselRuntime::SharedNDArray;

/// The symbols of the test program.
struct ArrayProgram {
  ProgramPointer program;
  uint32_t alloc = 0;              // _MVNDArray.alloc -> float32 [2, 3]
  uint32_t allocDynamic = 0;       // _MVNDArray.alloc -> int16 [-1, 4], alignments [1, 1, 8]
  uint32_t allocToScalar = 0;      // _MVNDArray.alloc -> Scalar float32
  uint32_t allocType = 0;          // _MTNDArray.alloc -> int16 [-1, 4]
  uint32_t allocTypeToScalar = 0;  // _MTNDArray.alloc -> Scalar float32
  uint32_t view = 0;               // _MVNDArray.alloc_view -> uint8 [4]
  uint32_t viewDynamic = 0;        // _MVNDArray.alloc_view -> uint8 [-1]
  uint32_t viewToScalar = 0;       // _MVNDArray.alloc_view -> Scalar float32
  uint32_t viewTypeToScalar = 0;   // _MTNDArray.alloc_view -> Scalar float32
  uint32_t constant = 0;           // _MVNDArray.alloc_const -> int32 [3]
  uint32_t constantDynamic = 0;    // _MVNDArray.alloc_const -> int32 [-1]
  uint32_t constantToScalar = 0;   // _MVNDArray.alloc_const -> Scalar float32
  uint32_t constantType = 0;       // _MTNDArray.alloc_const -> Scalar float32
  uint32_t copy = 0;               // _MVNDArray.copy -> float32 [-1]
  uint32_t copyTypeToScalar = 0;   // _MTNDArray.copy -> Scalar float32
  uint32_t copyType = 0;           // _MTNDArray.copy -> float32 [-1]
  uint32_t load = 0;               // _MVNDArray.load -> Scalar int32
  uint32_t loadType = 0;           // _MTNDArray.load
  uint32_t getType = 0;            // _MVNDArray.get_type -> Meta(float16 [-1, -1], interleave [1, 2])
  uint32_t getTypeToArray = 0;     // _MVNDArray.get_type -> float16 [-1, -1]
  uint32_t getTypeType = 0;        // _MTNDArray.get_type
  uint32_t other = 0;              // _MVNDArray.allocx
};

const ArrayProgram &arrayProgram() {
  static const ArrayProgram a = [] {
    KernelProgramBuilder p;
    const uint32_t f32 = p.array(ScalarType::float32, {2, 3});
    const uint32_t scalar = p.scalar(ScalarType::float32);
    const uint32_t i16 = p.b.addNDArrayType(
        {.elementType = p.scalar(ScalarType::int16), .shape = {-1, 4}, .alignments = {1, 1, 8}});
    const uint32_t bytes4 = p.array(ScalarType::uint8, {4});
    const uint32_t bytesDynamic = p.array(ScalarType::uint8, {-1});
    const uint32_t i32 = p.array(ScalarType::int32, {3});
    const uint32_t i32Dynamic = p.array(ScalarType::int32, {-1});
    const uint32_t f32Dynamic = p.array(ScalarType::float32, {-1});
    const uint32_t half = p.b.addNDArrayType(
        {.elementType = p.scalar(ScalarType::float16), .shape = {-1, -1}, .interleave = {1, 2}});
    ArrayProgram r;
    r.alloc = p.symbol("_MVNDArray.alloc", {}, {f32});
    r.allocDynamic = p.symbol("_MVNDArray.alloc", {}, {i16});
    r.allocToScalar = p.symbol("_MVNDArray.alloc", {}, {scalar});
    r.allocType = p.symbol("_MTNDArray.alloc", {}, {i16});
    r.allocTypeToScalar = p.symbol("_MTNDArray.alloc", {}, {scalar});
    r.view = p.symbol("_MVNDArray.alloc_view", {f32, scalar}, {bytes4});
    r.viewDynamic = p.symbol("_MVNDArray.alloc_view", {f32, scalar}, {bytesDynamic});
    r.viewToScalar = p.symbol("_MVNDArray.alloc_view", {f32, scalar}, {scalar});
    r.viewTypeToScalar = p.symbol("_MTNDArray.alloc_view", {f32, scalar}, {scalar});
    r.constant = p.symbol("_MVNDArray.alloc_const", {}, {i32});
    r.constantDynamic = p.symbol("_MVNDArray.alloc_const", {}, {i32Dynamic});
    r.constantToScalar = p.symbol("_MVNDArray.alloc_const", {}, {scalar});
    r.constantType = p.symbol("_MTNDArray.alloc_const", {}, {scalar});
    r.copy = p.symbol("_MVNDArray.copy", {f32Dynamic}, {f32Dynamic});
    r.copyTypeToScalar = p.symbol("_MTNDArray.copy", {f32Dynamic}, {scalar});
    r.copyType = p.symbol("_MTNDArray.copy", {f32Dynamic}, {f32Dynamic});
    r.load = p.symbol("_MVNDArray.load", {i32}, {p.scalar(ScalarType::int32)});
    r.loadType = p.symbol("_MTNDArray.load", {i32}, {p.scalar(ScalarType::int32)});
    r.getType = p.symbol("_MVNDArray.get_type", {f32}, {p.meta(half)});
    r.getTypeToArray = p.symbol("_MVNDArray.get_type", {f32}, {half});
    r.getTypeType = p.symbol("_MTNDArray.get_type", {f32}, {p.meta(half)});
    r.other = p.symbol("_MVNDArray.allocx", {}, {f32});
    r.program = p.build();
    return r;
  }();
  return a;
}

/// Runs a symbol of the test program; the last `bank.size() - inputCount`
/// registers are its outputs.
void run(uint32_t symbol, std::vector<Register> &bank, std::size_t inputCount) {
  callKernel(arrayProgram().program, symbol, bank, inputCount);
}

template <class Body> std::string refusalOf(const char *kernel, Body &&body) {
  return kernelRefusal(kernel, std::forward<Body>(body));
}

/// A storage box over `block` at byte `offset`, as the program's arrays have.
SharedNDArray floatsOver(std::vector<std::byte> &block, std::vector<int64_t> shape, int64_t offset = 0) {
  return arrayOver(block, ScalarType::float32, std::move(shape), {}, offset);
}

/// A data segment operand over test-owned bytes.
Register segmentRegister(std::vector<std::byte> &bytes) {
  auto backing = TarselRuntime::SharedMutableBytes::make({bytes.data(), bytes.data() + bytes.size()},
                                                         [](TarselRuntime::SharedMutableBytes::Buffer) {});
  return TarselRuntime::Operand(TarselRuntime::SharedBytes(backing));
}

// --- Resolution -----------------------------------------------------------

TEST(NDArrayKernelsTest, ResolvesValuePhasesAndTheFourTypeInferencePhases) {
  const ArrayProgram &a = arrayProgram();
  for (Mode mode : {Mode::fast, Mode::reference}) {
    for (uint32_t symbol : {a.alloc, a.view, a.constant, a.copy, a.load, a.getType})
      EXPECT_EQ(resolved(a.program, symbol, mode).kind(), TarselRuntime::CallableKind::inferValue);
    for (uint32_t symbol : {a.allocType, a.viewTypeToScalar, a.constantType, a.copyType})
      EXPECT_EQ(resolved(a.program, symbol, mode).kind(), TarselRuntime::CallableKind::inferType);
    EXPECT_FALSE(TarselRuntime::resolveBuiltinKernel(resolutionContext(a.program, a.other, mode)));
  }
}

TEST(NDArrayKernelsTest, TypeInferenceSymbolsOfLoadAndGetTypeStopResolution) {
  const ArrayProgram &a = arrayProgram();
  const struct {
    uint32_t symbol;
    const char *kernel;
  } rows[] = {{a.loadType, "NDArray.load"}, {a.getTypeType, "NDArray.get_type"}};
  for (const auto &row : rows)
    EXPECT_EQ(refusalOf(row.kernel,
                        [&] { TarselRuntime::resolveBuiltinKernel(resolutionContext(a.program, row.symbol, Mode::reference)); }),
              std::string(row.kernel) + " does not support type inference");
}

// --- Type inference ---------------------------------------------------------

TEST(NDArrayKernelsTest, TypeInferencePassesTheDeclaredTypeThrough) {
  const ArrayProgram &a = arrayProgram();
  std::vector<Register> bank{std::nullopt};
  run(a.allocType, bank, 0);
  ASSERT_NE(typeIn(bank[0]), nullptr);
  const NDArrayDescriptor expected(ScalarType::int16, {-1, 4}, {1, 1, 8}, {1, 1}, {0, 1});
  EXPECT_EQ(*typeIn(bank[0]), OperandType::ndArray(expected));

  // The inputs are not looked at: copy's input may be anything.
  bank = {scalarRegister(ScalarType::int8, 1), std::nullopt};
  run(a.copyType, bank, 1);
  ASSERT_NE(typeIn(bank[1]), nullptr);
  EXPECT_EQ(*typeIn(bank[1]), OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {-1}, {}, {1}, {0})));
}

TEST(NDArrayKernelsTest, TypeInferenceRefusesADeclaredTypeThatIsNoArray) {
  const ArrayProgram &a = arrayProgram();
  const struct {
    uint32_t symbol;
    const char *kernel;
    std::string message;
  } rows[] = {
      {a.allocTypeToScalar, "NDArray.alloc", ""},
      {a.viewTypeToScalar, "NDArray.alloc_view", "NDArray.alloc_view has non-tensor output? scalar<float32>"},
      {a.constantType, "NDArray.alloc_const", "NDArray.alloc_const has non-tensor output? scalar<float32>"},
      {a.copyTypeToScalar, "NDArray.copy", "NDArray.copy has non-tensor output? scalar<float32>"},
  };
  for (const auto &row : rows) {
    std::vector<Register> bank{scalarRegister(ScalarType::int8, 7)};
    EXPECT_EQ(refusalOf(row.kernel, [&] { run(row.symbol, bank, 0); }), row.message) << row.kernel;
    EXPECT_TRUE(bank[0] && bank[0]->kind() == TarselRuntime::Operand::Kind::scalar) << "output 0 was changed";
  }
}

// --- NDArray.alloc ------------------------------------------------------------

TEST(NDArrayKernelsTest, AllocAllocatesTheDeclaredShape) {
  const ArrayProgram &a = arrayProgram();
  // No input, or an empty register in its place.
  for (std::size_t inputs : {0u, 1u}) {
    std::vector<Register> bank(inputs + 1);
    run(a.alloc, bank, inputs);
    const std::optional<SharedNDArray> array = arrayIn(bank[inputs]);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->scalarType(), ScalarType::float32);
    EXPECT_EQ(array->shape().toVector(), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(array->strides().toVector(), (std::vector<int64_t>{3, 1}));
    EXPECT_EQ(array->storage().offset(), 0);
    EXPECT_GE(array->storage().availableByteCount(), 24);
  }
}

TEST(NDArrayKernelsTest, AllocTakesTheRunTimeShapeOfATypeOperandAndEverythingElseAsDeclared) {
  const ArrayProgram &a = arrayProgram();
  // A run-time type of another scalar type: only its shape counts.
  std::vector<Register> bank{typeRegister(OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {5, 4}))),
                             std::nullopt};
  run(a.allocDynamic, bank, 1);
  const std::optional<SharedNDArray> array = arrayIn(bank[1]);
  ASSERT_TRUE(array);
  EXPECT_EQ(array->scalarType(), ScalarType::int16);
  EXPECT_EQ(array->shape().toVector(), (std::vector<int64_t>{5, 4}));
  // The declared alignments give the strides of their own layout, not the
  // dense ones.
  const NDArrayDescriptor declaredLayout(ScalarType::int16, {5, 4}, {1, 1, 8}, {1, 1}, {0, 1});
  EXPECT_EQ(array->strides(), declaredLayout.preferredStrides());
  EXPECT_NE(array->strides().toVector(), (std::vector<int64_t>{4, 1}));
  EXPECT_GE(array->storage().availableByteCount(), declaredLayout.minimumByteCount());
}

TEST(NDArrayKernelsTest, AllocRefusals) {
  const ArrayProgram &a = arrayProgram();
  const OperandType image = OperandType::image(TarselRuntime::ImageDescriptor(2, 2, 24));
  expectRefusals(a.program, "NDArray.alloc",
                 {
                     {"dynamic declared shape", a.allocDynamic, {}, "Cannot create NDArray.Storage from unresolved NDArrayDescriptor"},
                     {"dynamic run-time shape", a.allocDynamic,
                      {typeRegister(OperandType::ndArray(NDArrayDescriptor(ScalarType::int16, {-1, 4})))},
                      "Cannot create NDArray.Storage from unresolved NDArrayDescriptor"},
                     {"scalar operand", a.alloc, {scalarRegister(ScalarType::int64, 3)}, "Non tensor operand was passed to NDArray.alloc"},
                     {"image type operand", a.alloc, {typeRegister(image)}, "Non tensor operand was passed to NDArray.alloc"},
                     {"declared scalar", a.allocToScalar, {}, "Could not allocate NDArray when output is not NDArray"},
                 });
  std::vector<Register> noOutput;
  EXPECT_EQ(refusalOf("NDArray.alloc", [&] { run(a.alloc, noOutput, 0); }), "Expected 1 output, but got 0.");
}

// --- NDArray.alloc_view ---------------------------------------------------------

TEST(NDArrayKernelsTest, AllocViewSharesTheBaseStorageAtTheOffset) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> block(24);
  const SharedNDArray base = floatsOver(block, {2, 3});
  // Offsets whose four bytes end exactly at the end of the storage, and inside it.
  for (int64_t offset : {0, 7, 20}) {
    std::vector<Register> bank{arrayRegister(base), scalarRegister(ScalarType::int64, uint64_t(offset)), std::nullopt};
    run(a.view, bank, 2);
    const std::optional<SharedNDArray> alias = arrayIn(bank[2]);
    ASSERT_TRUE(alias) << offset;
    EXPECT_EQ(alias->storage().box(), base.storage().box());
    EXPECT_EQ(alias->storage().offset(), offset);
    EXPECT_EQ(alias->scalarType(), ScalarType::uint8);
    EXPECT_EQ(alias->shape().toVector(), std::vector<int64_t>{4});
    // A write through the alias reaches the base's bytes.
    alias->mutableRawView().view<uint8_t>()._start()[3] = 0x5A;
    EXPECT_EQ(block[std::size_t(offset) + 3], std::byte{0x5A});
  }
}

TEST(NDArrayKernelsTest, AllocViewCountsTheAvailableBytesFromTheBaseOffset) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> block(24);
  // A base that is itself a view 8 bytes into the storage: 16 bytes remain.
  const SharedNDArray base = floatsOver(block, {4}, 8);
  std::vector<Register> bank{arrayRegister(base), scalarRegister(ScalarType::int64, 12), std::nullopt};
  run(a.view, bank, 2);
  ASSERT_TRUE(arrayIn(bank[2]));
  EXPECT_EQ(arrayIn(bank[2])->storage().offset(), 20);

  bank = {arrayRegister(base), scalarRegister(ScalarType::int64, 13), std::nullopt};
  const std::string description = NDArrayDescriptor(ScalarType::uint8, {4}, {}, {1}, {0}).description();
  EXPECT_EQ(refusalOf("NDArray.alloc_view", [&] { run(a.view, bank, 2); }),
            "Cannot view shared tensor of size 16 at offset 13 as " + description);
  EXPECT_FALSE(bank[2]);
}

TEST(NDArrayKernelsTest, AllocViewRefusesOffsetsOutsideTheStorage) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> block(24);
  const SharedNDArray base = floatsOver(block, {2, 3});
  const std::string description = NDArrayDescriptor(ScalarType::uint8, {4}, {}, {1}, {0}).description();
  // One byte past the end, an offset whose end overflows 64 bits, and
  // negative offsets (the raw storage read as a signed number).
  for (int64_t offset : {int64_t(21), std::numeric_limits<int64_t>::max(), int64_t(-1),
                         std::numeric_limits<int64_t>::min()}) {
    std::vector<Register> bank{arrayRegister(base), scalarRegister(ScalarType::uint64, uint64_t(offset)), std::nullopt};
    EXPECT_EQ(refusalOf("NDArray.alloc_view", [&] { run(a.view, bank, 2); }),
              "Cannot view shared tensor of size 24 at offset " + std::to_string(offset) + " as " + description);
    EXPECT_FALSE(bank[2]);
  }
}

TEST(NDArrayKernelsTest, AllocViewRefusesWrongOperands) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> block(24);
  const Register base = arrayRegister(floatsOver(block, {2, 3}));
  const Register offset = scalarRegister(ScalarType::int64, 0);
  expectRefusals(a.program, "NDArray.alloc_view",
                 {
                     {"one input", a.view, {base}, "Expected 2 inputs, but got 1."},
                     {"no offset scalar", a.view, {base, base}, "Expected scalar offset operand"},
                     {"empty offset register", a.view, {base, std::nullopt}, "Expected scalar offset operand"},
                     {"no array", a.view, {offset, offset}, "Operand 0 holds a scalar, not an NDArray"},
                     {"declared scalar", a.viewToScalar, {base, offset}, "NDArray.alloc_view has non-tensor output"},
                     {"dynamic declared shape", a.viewDynamic, {base, offset}, "Trying to alias at unresolved requirements"},
                 });
}

// --- NDArray.alloc_const ----------------------------------------------------------

TEST(NDArrayKernelsTest, AllocConstWrapsTheConstantBytesWithoutCopyingThem) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> data = bytesOf<int32_t>({-3, 70000, 12, 99});
  std::vector<Register> bank{segmentRegister(data), std::nullopt};
  run(a.constant, bank, 1);
  const std::optional<SharedNDArray> array = arrayIn(bank[1]);
  ASSERT_TRUE(array);
  EXPECT_EQ(array->scalarType(), ScalarType::int32);
  EXPECT_EQ(array->shape().toVector(), std::vector<int64_t>{3});
  EXPECT_EQ(array->rawView()._view().startAddress(), data.data());
  EXPECT_EQ(array->storage().box()->bufferSize(), 12);
  EXPECT_TRUE(array->storage().box()->isReadOnly());
  EXPECT_EQ(valuesIn<int32_t>(bytesAt(*array, 12)), (std::vector<int32_t>{-3, 70000, 12}));
}

TEST(NDArrayKernelsTest, WritingAConstantArrayWritesACopy) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> data = bytesOf<int32_t>({1, 2, 3});
  const std::vector<std::byte> original = data;
  std::vector<Register> bank{segmentRegister(data), std::nullopt};
  run(a.constant, bank, 1);
  // NDArray.copy into the constant's register: the register gets a private
  // array with the copied bytes, and the constant data keep theirs.
  std::vector<std::byte> source = bytesOf<int32_t>({7, 8, 9});
  std::vector<Register> copyBank{arrayRegister(arrayOver(source, ScalarType::int32, {3})), bank[1]};
  run(a.copy, copyBank, 1);
  EXPECT_EQ(data, original);
  const std::optional<SharedNDArray> written = arrayIn(copyBank[1]);
  ASSERT_TRUE(written);
  EXPECT_NE(written->rawView()._view().startAddress(), data.data());
  EXPECT_FALSE(written->storage().box()->isReadOnly());
  EXPECT_EQ(valuesIn<int32_t>(bytesAt(*written, 12)), (std::vector<int32_t>{7, 8, 9}));
  // The register that produced the constant still holds the constant.
  EXPECT_EQ(valuesIn<int32_t>(bytesAt(*arrayIn(bank[1]), 12)), (std::vector<int32_t>{1, 2, 3}));
}

TEST(NDArrayKernelsTest, AllocConstRefusals) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> short8(8), enough(12);
  std::vector<std::byte> block(4);
  expectRefusals(a.program, "NDArray.alloc_const",
                 {
                     {"no input", a.constant, {}, "NDArray.alloc_const expects a data segment operand"},
                     {"empty register", a.constant, {std::nullopt}, "NDArray.alloc_const expects a data segment operand"},
                     {"array input", a.constant, {arrayRegister(arrayOver(block, ScalarType::int32, {1}))},
                      "NDArray.alloc_const expects a data segment operand"},
                     {"declared scalar", a.constantToScalar, {segmentRegister(enough)}, "NDArray.alloc_const has non-tensor output"},
                     {"dynamic shape", a.constantDynamic, {segmentRegister(enough)},
                      "NDArray.alloc_const output tensor must have statically known shape."},
                     {"segment too short", a.constant, {segmentRegister(short8)},
                      "NDArray.alloc_const needs 12 bytes of constant data, but the data segment holds 8."},
                 });
}

// --- NDArray.copy -------------------------------------------------------------------

/// The bytes a byte-exact copy moves: those of element slots 0 … the last
/// slot the view reaches, in storage order (an independent reference).
std::vector<std::byte> spannedBytes(const std::vector<std::byte> &block, std::size_t offset, std::size_t byteCount) {
  return std::vector<std::byte>(block.begin() + std::ptrdiff_t(offset), block.begin() + std::ptrdiff_t(offset + byteCount));
}

TEST(NDArrayKernelsTest, CopyMovesEverySpannedByteGapsIncluded) {
  const ArrayProgram &a = arrayProgram();
  const struct {
    const char *what;
    ScalarType type;
    std::vector<int64_t> shape;
    std::vector<int64_t> strides;
    std::vector<int64_t> interleave;
    std::size_t byteCount;
  } rows[] = {
      {"dense", ScalarType::float32, {2, 3}, {}, {}, 24},
      // Rows of 3 in a pitch of 5: 1 + 1×5 + 2×1 = 8 slots.
      {"strided rows", ScalarType::float32, {2, 3}, {5, 1}, {}, 32},
      {"transposed", ScalarType::float32, {3, 2}, {1, 3}, {}, 24},
      {"broadcast", ScalarType::float32, {4, 3}, {0, 1}, {}, 12},
      {"rank 0", ScalarType::int16, {}, {}, {}, 2},
      // Three int4 elements round up to 2 bytes.
      {"packed", ScalarType::int4, {3}, {}, {}, 2},
      // Pairs of elements 2 apart, rows 8 apart: the last pair ends at slot 11.
      {"interleaved", ScalarType::uint8, {2, 4}, {8, 2}, {1, 2}, 12},
  };
  for (const auto &row : rows) {
    std::vector<std::byte> in(64), out(64, std::byte{0xEE});
    for (std::size_t i = 0; i < in.size(); ++i)
      in[i] = std::byte(i * 7 + 1);
    const std::vector<std::byte> before = out;
    std::vector<Register> bank{arrayRegister(arrayOver(in, row.type, row.shape, row.strides, 4, row.interleave)),
                               arrayRegister(arrayOver(out, ScalarType::float32, {12}, {}, 2))};
    run(a.copy, bank, 1);
    std::vector<std::byte> expected = before;
    const std::vector<std::byte> moved = spannedBytes(in, 4, row.byteCount);
    std::copy(moved.begin(), moved.end(), expected.begin() + 2);
    EXPECT_EQ(out, expected) << row.what;
  }
}

TEST(NDArrayKernelsTest, CopyOfAnEmptyArrayWritesNothing) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> in(8), out(8, std::byte{0x11});
  std::vector<Register> bank{arrayRegister(arrayOver(in, ScalarType::float32, {0, 2})),
                             arrayRegister(arrayOver(out, ScalarType::float32, {0}))};
  run(a.copy, bank, 1);
  EXPECT_EQ(out, std::vector<std::byte>(8, std::byte{0x11}));
}

TEST(NDArrayKernelsTest, CopyRefusesAnOutputWithFewerBytes) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> in(24), out(24, std::byte{0x22});
  // The shapes need not agree: only the output's bytes count.
  std::vector<Register> fits{arrayRegister(arrayOver(in, ScalarType::float32, {2, 3})),
                             arrayRegister(arrayOver(out, ScalarType::uint8, {4, 6}))};
  EXPECT_EQ(refusalOf("NDArray.copy", [&] { run(a.copy, fits, 1); }), "no error");
  std::vector<Register> tooSmall{arrayRegister(arrayOver(in, ScalarType::float32, {2, 3})),
                                 arrayRegister(arrayOver(out, ScalarType::float32, {5}))};
  std::fill(out.begin(), out.end(), std::byte{0x22});
  EXPECT_EQ(refusalOf("NDArray.copy", [&] { run(a.copy, tooSmall, 1); }),
            "destination span cannot contain every byte from source.");
  EXPECT_EQ(out, std::vector<std::byte>(24, std::byte{0x22}));
}

TEST(NDArrayKernelsTest, CopyRefusesAnInputWithNegativeStrides) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> in(24), out(24);
  // Only a caller's bare view can have negative strides.
  const TarselRuntime::NDArrayUnownedView reversed(in.data(), 24, 8, ScalarType::float32, std::vector<int64_t>{3},
                                                   std::vector<int64_t>{-1});
  std::vector<Register> bank{TarselRuntime::Operand(TarselRuntime::UnsafeNDArrayReference{reversed}),
                             arrayRegister(arrayOver(out, ScalarType::float32, {3}))};
  EXPECT_EQ(refusalOf("NDArray.copy", [&] { run(a.copy, bank, 1); }),
            "Can't make buffer over ndArray with negative strides. Use pointer directly");
}

TEST(NDArrayKernelsTest, CopyOfALargeArrayMatchesMemcpyWithAnyWorkerCount) {
  const ArrayProgram &a = arrayProgram();
  const std::size_t count = std::size_t(3) << 20;
  std::vector<std::byte> in(count * 4);
  for (std::size_t i = 0; i < in.size(); ++i)
    in[i] = std::byte((i * 2654435761u) >> 13);
  forEachWorkerCount([&](std::size_t workers) {
    std::vector<std::byte> out(in.size());
    std::vector<Register> bank{arrayRegister(arrayOver(in, ScalarType::float32, {int64_t(count)})),
                               arrayRegister(arrayOver(out, ScalarType::float32, {int64_t(count)}))};
    run(a.copy, bank, 1);
    EXPECT_TRUE(out == in) << workers << " workers";
  });
}

// --- NDArray.load -------------------------------------------------------------------

TEST(NDArrayKernelsTest, LoadCopiesTheElementBytesIntoTheLowBytesOfTheScalar) {
  const ArrayProgram &a = arrayProgram();
  const struct {
    ScalarType type;
    std::vector<std::byte> bytes;
    uint64_t raw;
  } rows[] = {
      {ScalarType::int32, bytesOf<int32_t>({-1}), 0x00000000FFFFFFFFull},
      {ScalarType::int8, bytesOf<int8_t>({-2}), 0xFE},
      {ScalarType::float16, bytesOf<uint16_t>({0x3C00}), 0x3C00},
      {ScalarType::cfloat32, bytesOf<float>({1.0f, -2.0f}), 0xC000000000000000ull | 0x3F800000ull},
      {ScalarType::uint64, bytesOf<uint64_t>({0x8000000000000001ull}), 0x8000000000000001ull},
      // A sub-byte element comes as the whole byte that holds it.
      {ScalarType::uint4, {std::byte{0xA7}}, 0xA7},
  };
  for (const auto &row : rows) {
    std::vector<std::byte> block = row.bytes;
    std::vector<Register> bank{arrayRegister(arrayOver(block, row.type, {})), std::nullopt};
    run(a.load, bank, 1);
    const auto *scalar = bank[1] ? bank[1]->getIf<TarselRuntime::Operand::Kind::scalar>() : nullptr;
    ASSERT_NE(scalar, nullptr) << TarselNumerics::name(row.type);
    EXPECT_EQ(scalar->scalarType, row.type);
    EXPECT_EQ(scalar->rawStorage, row.raw) << TarselNumerics::name(row.type);
  }
}

TEST(NDArrayKernelsTest, LoadRefusals) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> block(32);
  std::vector<Register> rank1{arrayRegister(arrayOver(block, ScalarType::int32, {1})), std::nullopt};
  EXPECT_EQ(refusalOf("NDArray.load", [&] { run(a.load, rank1, 1); }), "NDArray.load expects a rank-0 tensor");
  EXPECT_FALSE(rank1[1]);
  for (ScalarType wide : {ScalarType::int128, ScalarType::uint128, ScalarType::cfloat64}) {
    std::vector<Register> bank{arrayRegister(arrayOver(block, wide, {})), std::nullopt};
    try {
      run(a.load, bank, 1);
      ADD_FAILURE() << "no error for " << TarselNumerics::name(wide);
    } catch (const TarselRuntime::KernelError &error) {
      EXPECT_EQ(error.kernelName(), "NDArray.load");
      EXPECT_EQ(error.kind(), TarselRuntime::KernelError::Kind(TarselRuntime::KernelError::UnsupportedType{wide}));
    }
    EXPECT_FALSE(bank[1]);
  }
}

// --- NDArray.get_type -------------------------------------------------------------------

TEST(NDArrayKernelsTest, GetTypeReportsTheRunTimeShapeWithTheDeclaredTypeAndLayout) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> block(4 * 6 * 4);
  // A float32 input: the declared float16 and interleave stay.
  std::vector<Register> bank{arrayRegister(arrayOver(block, ScalarType::float32, {6, 4})), std::nullopt};
  run(a.getType, bank, 1);
  ASSERT_NE(typeIn(bank[1]), nullptr);
  EXPECT_EQ(*typeIn(bank[1]), OperandType::ndArray(NDArrayDescriptor(ScalarType::float16, {6, 4}, {}, {1, 2}, {0, 1})));
}

TEST(NDArrayKernelsTest, GetTypeFeedsAllocWithTheRunTimeShape) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> block(24);
  std::vector<Register> typeBank{arrayRegister(arrayOver(block, ScalarType::int16, {3, 4})), std::nullopt};
  run(a.getType, typeBank, 1);
  // alloc of int16 [-1, 4] takes only the shape of get_type's float16 type.
  std::vector<Register> allocBank{typeBank[1], std::nullopt};
  run(a.allocDynamic, allocBank, 1);
  const std::optional<SharedNDArray> array = arrayIn(allocBank[1]);
  ASSERT_TRUE(array);
  EXPECT_EQ(array->scalarType(), ScalarType::int16);
  EXPECT_EQ(array->shape().toVector(), (std::vector<int64_t>{3, 4}));
  EXPECT_EQ(array->strides(), NDArrayDescriptor(ScalarType::int16, {3, 4}, {1, 1, 8}, {1, 1}, {0, 1}).preferredStrides());
}

TEST(NDArrayKernelsTest, GetTypeRefusals) {
  const ArrayProgram &a = arrayProgram();
  std::vector<std::byte> block(16);
  std::vector<Register> toArray{arrayRegister(arrayOver(block, ScalarType::float32, {2, 2})), std::nullopt};
  EXPECT_EQ(refusalOf("NDArray.get_type", [&] { run(a.getTypeToArray, toArray, 1); }),
            "NDArray.get_type has non-tensor output? ndArray<float16, [-1, -1]>");
  // The declared interleave has two entries: a rank-3 input cannot take it.
  std::vector<Register> rank3{arrayRegister(arrayOver(block, ScalarType::float32, {1, 2, 2})), std::nullopt};
  EXPECT_NE(refusalOf("NDArray.get_type", [&] { run(a.getType, rank3, 1); }), "no error");
  EXPECT_FALSE(rank3[1]);
  std::vector<Register> noArray{scalarRegister(ScalarType::int32, 0), std::nullopt};
  EXPECT_EQ(refusalOf("NDArray.get_type", [&] { run(a.getType, noArray, 1); }),
            "Operand 0 holds a scalar, not an NDArray");
}

} // namespace
