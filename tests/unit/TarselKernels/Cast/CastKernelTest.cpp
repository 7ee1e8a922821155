// The cast kernel as programs reach it: resolution in both modes, type
// inference, the value phase's checks and messages, and arrays of every
// layout.

#include "tests/unit/TarselKernels/Cast/CastTestSupport.h"

#include "TarselNumerics/CastRules.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/Cast/CastKernel.h"
#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Program/OperandType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace CastTests;
using TarselRuntime::Callable;
using TarselRuntime::CallableKind;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::Operand;
using TarselRuntime::OperandType;
using TarselRuntime::Register;

// --- Resolution ----------------------------------------------------------------

TEST(CastKernelTest, ResolvesItsTwoPhasesInBothModes) {
  const CastProgram &p = castProgram();
  for (Mode mode : {Mode::fast, Mode::reference}) {
    EXPECT_EQ(resolved(p.value, mode).kind(), CallableKind::inferValue);
    EXPECT_EQ(resolved(p.type, mode).kind(), CallableKind::inferType);
  }
}

TEST(CastKernelTest, ClaimsNoOtherName) {
  const CastProgram &p = castProgram();
  for (uint32_t symbol : {p.longerName, p.otherName, p.unknownName})
    for (Mode mode : {Mode::fast, Mode::reference}) {
      EXPECT_FALSE(TarselRuntime::Cast::resolveCastKernelFast(resolutionContext(symbol, mode)));
      EXPECT_FALSE(TarselRuntime::Cast::resolveCastKernelReference(resolutionContext(symbol, mode)));
    }
}

/// An int3 input of shape [0] and a float32 output, both dense.
std::string castEmptyInt3(Mode mode) {
  std::vector<std::byte> in(1), out(1);
  return castRefusal([&] {
    castArrays(arrayOver(in, ScalarType::int3, {0}), arrayOver(out, ScalarType::float32, {0}), mode);
  });
}

TEST(CastKernelTest, OnlyTheFastVariantSkipsEmptyDenseArraysBeforeRouting) {
  EXPECT_EQ(castEmptyInt3(Mode::fast), "no error");
  EXPECT_EQ(castEmptyInt3(Mode::reference), "Casting from int3 to float32 is not supported.");
}

TEST(CastKernelTest, EmptyArraysOfASupportedPairWriteNothing) {
  for (Mode mode : {Mode::fast, Mode::reference}) {
    std::vector<std::byte> in(4, std::byte{1}), out(4, std::byte{0x5A});
    castArrays(arrayOver(in, ScalarType::float32, {0, 3}), arrayOver(out, ScalarType::int8, {0, 3}), mode);
    EXPECT_EQ(out, std::vector<std::byte>(4, std::byte{0x5A}));
  }
}

// --- Type inference --------------------------------------------------------------

struct InferenceRun {
  std::string refusal;
  std::optional<NDArrayDescriptor> output;
};

/// Runs type inference of `symbol` on the given input registers; output
/// register starts holding a scalar marker.
InferenceRun inferType(uint32_t symbol, std::vector<Register> inputs) {
  std::vector<Register> bank = std::move(inputs);
  std::vector<uint32_t> inputIndices;
  for (uint32_t i = 0; i < bank.size(); ++i)
    inputIndices.push_back(i);
  const auto outputIndex = static_cast<uint32_t>(bank.size());
  bank.push_back(Operand(OperandType::scalar(ScalarType::int32)));
  InferenceRun run;
  run.refusal = castRefusal([&] { invoke(symbol, Mode::reference, bank, inputIndices, {outputIndex}); });
  const Operand &out = *bank[outputIndex];
  if (const auto *type = out.getIf<Operand::Kind::type>())
    if (const NDArrayDescriptor *descriptor = (*type)->ndArrayDescriptor())
      run.output = *descriptor;
  return run;
}

Register arrayType(ScalarType type, std::vector<int64_t> shape) {
  return Operand(OperandType::ndArray(NDArrayDescriptor(type, std::move(shape))));
}

TEST(CastKernelTest, TypeInferenceTakesTheInputShapeAndTheDeclaredScalarType) {
  const CastProgram &p = castProgram();
  struct Row {
    uint32_t symbol;
    ScalarType inputType;
    std::vector<int64_t> inputShape;
    ScalarType scalarType;
  };
  const std::vector<Row> rows = {
      {p.type, ScalarType::float32, {2, 3}, ScalarType::float16},
      {p.type, ScalarType::int8, {}, ScalarType::float16},
      {p.type, ScalarType::uint8, {-1, 4}, ScalarType::float16},
      // The declared shape [5] plays no part.
      {p.typeFixed, ScalarType::float32, {2, 3}, ScalarType::int8},
      // Type inference accepts every pair; the value phase decides.
      {p.type, ScalarType::int3, {7}, ScalarType::float16},
  };
  for (const Row &row : rows) {
    const InferenceRun run = inferType(row.symbol, {arrayType(row.inputType, row.inputShape)});
    ASSERT_EQ(run.refusal, "no error");
    ASSERT_TRUE(run.output);
    const std::size_t rank = row.inputShape.size();
    std::vector<int64_t> ordering;
    for (std::size_t i = 0; i < rank; ++i)
      ordering.push_back(int64_t(i));
    EXPECT_EQ(run.output->scalarType(), row.scalarType);
    EXPECT_EQ(run.output->shape(), row.inputShape);
    EXPECT_TRUE(run.output->alignments().empty());
    EXPECT_EQ(run.output->interleave(), std::vector<int64_t>(rank, 1));
    EXPECT_EQ(run.output->ordering(), ordering);
    EXPECT_EQ(run.output->storageKind(), NDArrayDescriptor::StorageKind::bytes);
  }
}

TEST(CastKernelTest, TypeInferenceAcceptsAnArrayValue) {
  std::vector<std::byte> block(24);
  const InferenceRun run = inferType(castProgram().type, {TarselRuntimeTests::arrayOperand(arrayOver(block, ScalarType::float32, {3, 2}))});
  ASSERT_TRUE(run.output);
  EXPECT_EQ(run.output->shape(), (std::vector<int64_t>{3, 2}));
  EXPECT_EQ(run.output->scalarType(), ScalarType::float16);
}

TEST(CastKernelTest, TypeInferenceRefusals) {
  const CastProgram &p = castProgram();
  struct Row {
    uint32_t symbol;
    std::vector<Register> inputs;
    std::string message;
  };
  std::vector<Row> rows;
  rows.push_back({p.type, {arrayType(ScalarType::float32, {2}), arrayType(ScalarType::float32, {2})},
                  "Expected 1 input, but got 2."});
  rows.push_back({p.type, {}, "Expected 1 input, but got 0."});
  rows.push_back({p.type, {Operand(OperandType::scalar(ScalarType::float32))}, "Expected an NDArray input at index 0."});
  rows.push_back({p.typeToScalar, {arrayType(ScalarType::float32, {2})}, "Expected output to be a tensor type."});
  rows.push_back({p.typeToArray, {arrayType(ScalarType::float32, {2})}, "Expected output to be a tensor type."});
  rows.push_back({p.typeToImage, {arrayType(ScalarType::float32, {2})}, "Expected output to be a tensor type."});
  for (Row &row : rows) {
    const InferenceRun run = inferType(row.symbol, std::move(row.inputs));
    EXPECT_EQ(run.refusal, row.message);
    EXPECT_FALSE(run.output) << row.message; // the output register keeps its scalar marker
  }
}

// --- Value phase: operand checks and unsupported pairs ---------------------------

TEST(CastKernelTest, ValuePhaseChecksOperandCounts) {
  std::vector<std::byte> a(8), b(8);
  for (Mode mode : {Mode::fast, Mode::reference}) {
    std::vector<Register> bank{TarselRuntimeTests::arrayOperand(arrayOver(a, ScalarType::float32, {2})),
                               TarselRuntimeTests::arrayOperand(arrayOver(b, ScalarType::float32, {2}))};
    EXPECT_EQ(castRefusal([&] { invoke(castProgram().value, mode, bank, {0, 1}, {1}); }), "Expected 1 input, but got 2.");
    EXPECT_EQ(castRefusal([&] { invoke(castProgram().value, mode, bank, {0}, {}); }), "Expected 1 output, but got 0.");
    EXPECT_EQ(castRefusal([&] { invoke(castProgram().value, mode, bank, {0}, {0, 1}); }),
              "Expected 1 output, but got 2.");
  }
}

TEST(CastKernelTest, UnsupportedPairsNameTheirTypes) {
  struct Row {
    ScalarType source;
    ScalarType destination;
    std::string message;
  };
  const std::vector<Row> rows = {
      {ScalarType::int3, ScalarType::float32, "Casting from int3 to float32 is not supported."},
      {ScalarType::float32, ScalarType::int3, "Casting from Float to int3 is not supported."},
      {ScalarType::cfloat32, ScalarType::uint1, "Casting from cfloat32 to uint1 is not supported."},
      {ScalarType::int128, ScalarType::int128, "Casting from int128 to int128 is not supported."},
      {ScalarType::uint8, ScalarType::int5, "Casting from UInt8 to int5 is not supported."},
      {ScalarType::int64, ScalarType::uint5, "Casting from Int64 to uint5 is not supported."},
      {ScalarType::float8e4m3fn, ScalarType::int7, "Casting from Float8<E4M3FNSpec> to int7 is not supported."},
      {ScalarType::float8e5m2, ScalarType::uint128, "Casting from Float8<E5M2Spec> to uint128 is not supported."},
      {ScalarType::float8e8m0fn, ScalarType::uint6, "Casting from Float8<E8M0FNSpec> to uint6 is not supported."},
      {ScalarType::bfloat16, ScalarType::uint3, "Casting from BFloat16 to uint3 is not supported."},
      {ScalarType::float16, ScalarType::uint1, "Casting from Float16 to uint1 is not supported."},
      {ScalarType::float64, ScalarType::int128, "Casting from Double to int128 is not supported."},
      {ScalarType::bool_, ScalarType::uint7, "Casting from bool to uint7 is not supported."},
      {ScalarType::int4, ScalarType::int3, "Casting from int4 to int3 is not supported."},
      {ScalarType::uint2, ScalarType::uint128, "Casting from uint2 to uint128 is not supported."},
      {ScalarType::float4e2m1fn, ScalarType::uint6, "Casting from float4e2m1fn to uint6 is not supported."},
      {ScalarType::int6, ScalarType::float4e2m1fn, "Casting from int6 to float4e2m1fn is not supported."},
      {ScalarType::int6, ScalarType::bool_, "Casting from int6 to bool is not supported."},
      {ScalarType::uint128, ScalarType::uint2, "Casting from uint128 to uint2 is not supported."},
      {ScalarType::int3, ScalarType::int4, "Casting from int3 to int4 is not supported."},
      {ScalarType::int3, ScalarType::cfloat32, "Casting from int3 to cfloat32 is not supported."},
      {ScalarType::uint1, ScalarType::int8, "Casting from uint1 to int8 is not supported."},
  };
  for (const Row &row : rows)
    for (Mode mode : {Mode::fast, Mode::reference}) {
      // Non-empty arrays: the output keeps its bytes.
      std::vector<std::byte> in(64, std::byte{1}), out(64, std::byte{0x5A});
      EXPECT_EQ(castRefusal([&] {
                  castArrays(arrayOver(in, row.source, {3}), arrayOver(out, row.destination, {3}), mode);
                }),
                row.message);
      EXPECT_EQ(out, std::vector<std::byte>(64, std::byte{0x5A})) << row.message;
    }
}

TEST(CastKernelTest, ExactlyThePairsWithoutAnUnsupportedTypeConvert) {
  const std::vector<ScalarType> unsupported = {ScalarType::int3,  ScalarType::int5,  ScalarType::int6,
                                               ScalarType::int7,  ScalarType::int128, ScalarType::uint1,
                                               ScalarType::uint3, ScalarType::uint5, ScalarType::uint6,
                                               ScalarType::uint7, ScalarType::uint128};
  auto isUnsupported = [&](ScalarType t) {
    return std::find(unsupported.begin(), unsupported.end(), t) != unsupported.end();
  };
  for (ScalarType s : TarselNumerics::allScalarTypes)
    for (ScalarType d : TarselNumerics::allScalarTypes) {
      std::vector<std::byte> in(64), out(64);
      const std::string refusal =
          castRefusal([&] { castArrays(arrayOver(in, s, {2}), arrayOver(out, d, {2})); });
      if (isUnsupported(s) || isUnsupported(d))
        EXPECT_NE(refusal.find(" is not supported."), std::string::npos) << s << " -> " << d;
      else
        EXPECT_EQ(refusal, "no error") << s << " -> " << d;
    }
}

// --- Layouts ---------------------------------------------------------------------------

TEST(CastKernelTest, NonDenseInputsAreReadThroughTheirStrides) {
  struct Row {
    const char *what;
    std::vector<int64_t> shape;
    std::vector<int64_t> strides;
    std::vector<int32_t> expected;
  };
  // Storage: the floats 0.5, 1.5, 2.5, ... from byte 1 on, so every view
  // also starts off the alignment of float.
  const std::vector<Row> rows = {
      {"every other element", {3}, {2}, {0, 2, 4}},
      {"broadcast row", {2, 3}, {0, 1}, {0, 1, 2, 0, 1, 2}},
      {"transposed", {3, 2}, {1, 3}, {0, 3, 1, 4, 2, 5}},
      {"dense but misaligned", {4}, {}, {0, 1, 2, 3}},
  };
  for (const Row &row : rows) {
    std::vector<std::byte> in(1 + 8 * 4);
    for (int i = 0; i < 8; ++i) {
      const float value = float(i) + 0.5f;
      std::memcpy(in.data() + 1 + 4 * i, &value, 4);
    }
    std::vector<std::byte> out(row.expected.size() * 4, std::byte{0x5A});
    for (Mode mode : {Mode::fast, Mode::reference}) {
      castArrays(arrayOver(in, ScalarType::float32, row.shape, row.strides, 1),
                 arrayOver(out, ScalarType::int32, row.shape), mode);
      EXPECT_EQ(valuesIn<int32_t>(out), row.expected) << row.what;
    }
  }
}

TEST(CastKernelTest, StridedOutputsReceiveOnlyTheirElements) {
  std::vector<std::byte> in = bytesOf<int16_t>({-1, 300, 7});
  std::vector<std::byte> out(6, std::byte{0x5A});
  castArrays(arrayOver(in, ScalarType::int16, {3}), arrayOver(out, ScalarType::int8, {3}, {2}));
  EXPECT_EQ(out, (std::vector<std::byte>{std::byte{0xFF}, std::byte{0x5A}, std::byte{0x7F}, std::byte{0x5A},
                                         std::byte{0x07}, std::byte{0x5A}}));
}

TEST(CastKernelTest, PackedInputsAndOutputsFollowTheirStrides) {
  // int4 elements 1, -2, 3, -4 (bytes 0xE1, 0xC3); read every other one.
  std::vector<std::byte> in{std::byte{0xE1}, std::byte{0xC3}};
  std::vector<std::byte> out(2, std::byte{0x5A});
  castArrays(arrayOver(in, ScalarType::int4, {2}, {2}), arrayOver(out, ScalarType::int8, {2}));
  EXPECT_EQ(valuesIn<int8_t>(out), (std::vector<int8_t>{1, 3}));

  // Written into every other int4 element: the others keep their bits.
  std::vector<std::byte> values = bytesOf<int8_t>({5, -6});
  std::vector<std::byte> packed{std::byte{0x00}, std::byte{0x00}};
  castArrays(arrayOver(values, ScalarType::int8, {2}), arrayOver(packed, ScalarType::int4, {2}, {2}));
  EXPECT_EQ(packed, (std::vector<std::byte>{std::byte{0x05}, std::byte{0x0A}}));
}

TEST(CastKernelTest, AnOutputSmallerThanTheInputIsRefusedUntouched) {
  for (Mode mode : {Mode::fast, Mode::reference}) {
    std::vector<std::byte> in = bytesOf<float>({1, 2, 3, 4});
    std::vector<std::byte> out(12, std::byte{0x5A});
    EXPECT_EQ(castRefusal([&] {
                castArrays(arrayOver(in, ScalarType::float32, {4}), arrayOver(out, ScalarType::float32, {3}), mode);
              }),
              "Expected the output to hold 4 elements, but it holds 3.");
    EXPECT_EQ(out, std::vector<std::byte>(12, std::byte{0x5A}));
  }
}

TEST(CastKernelTest, ALargerOutputIsRefusedUntouchedWhateverItsLayout) {
  // One rule for every layout: the output holds exactly the input's
  // elements, so no tail is left stale.
  for (Mode mode : {Mode::fast, Mode::reference}) {
    std::vector<std::byte> in = bytesOf<float>({1, 2});
    std::vector<std::byte> dense(12, std::byte{0x5A});
    EXPECT_EQ(castRefusal([&] {
                castArrays(arrayOver(in, ScalarType::float32, {2}), arrayOver(dense, ScalarType::float32, {3}), mode);
              }),
              "Expected the output to hold 2 elements, but it holds 3.");
    EXPECT_EQ(dense, std::vector<std::byte>(12, std::byte{0x5A}));
    std::vector<std::byte> strided(24, std::byte{0x5A});
    EXPECT_EQ(castRefusal([&] {
                castArrays(arrayOver(in, ScalarType::float32, {2}), arrayOver(strided, ScalarType::float32, {3}, {2}),
                           mode);
              }),
              "Expected the output to hold 2 elements, but it holds 3.");
    EXPECT_EQ(strided, std::vector<std::byte>(24, std::byte{0x5A}));
    // Another pair and a packed output alike.
    std::vector<std::byte> packed(2, std::byte{0x5A});
    EXPECT_EQ(castRefusal([&] {
                castArrays(arrayOver(in, ScalarType::float32, {2}), arrayOver(packed, ScalarType::int4, {2, 2}), mode);
              }),
              "Expected the output to hold 2 elements, but it holds 4.");
    EXPECT_EQ(packed, std::vector<std::byte>(2, std::byte{0x5A}));
  }
  // An empty input with a non-empty output: refused by the reference
  // variant; the fast variant returns before any check when both are dense.
  std::vector<std::byte> none(4), out(8, std::byte{0x5A});
  EXPECT_EQ(castRefusal([&] {
              castArrays(arrayOver(none, ScalarType::float32, {0}), arrayOver(out, ScalarType::float32, {2}));
            }),
            "Expected the output to hold 0 elements, but it holds 2.");
  EXPECT_EQ(castRefusal([&] {
              castArrays(arrayOver(none, ScalarType::float32, {0}), arrayOver(out, ScalarType::float32, {2}),
                         Mode::fast);
            }),
            "no error");
  EXPECT_EQ(out, std::vector<std::byte>(8, std::byte{0x5A}));
}

TEST(CastKernelTest, TheOutputMayHaveAnotherShapeOfTheSameCount) {
  std::vector<std::byte> in = bytesOf<int16_t>({1, -2, 3, -4, 5, -6});
  std::vector<std::byte> out(6 * 4, std::byte{0x5A});
  castArrays(arrayOver(in, ScalarType::int16, {2, 3}), arrayOver(out, ScalarType::float32, {6}));
  EXPECT_EQ(valuesIn<float>(out), (std::vector<float>{1, -2, 3, -4, 5, -6}));
}

TEST(CastKernelTest, PackedOutputsKeepTheBitsPastTheirLastElement) {
  // Five int4 elements fill two bytes and the low half of a third.
  std::vector<std::byte> in = bytesOf<int32_t>({1, -1, 7, 100, -3});
  std::vector<std::byte> out(3, std::byte{0xB0});
  castArrays(arrayOver(in, ScalarType::int32, {5}), arrayOver(out, ScalarType::int4, {5}));
  EXPECT_EQ(out, (std::vector<std::byte>{std::byte{0xF1}, std::byte{0x77}, std::byte{0xBD}}));
}

TEST(CastKernelTest, CopiesBetweenIdenticalTypesFollowBothLayouts) {
  // bool and float4e2m1fn copy element by element through both views.
  std::vector<std::byte> bools{std::byte{2}, std::byte{0}, std::byte{1}, std::byte{0}};
  std::vector<std::byte> boolOut(2, std::byte{0x5A});
  castArrays(arrayOver(bools, ScalarType::bool_, {2}, {2}), arrayOver(boolOut, ScalarType::bool_, {2}));
  EXPECT_EQ(boolOut, (std::vector<std::byte>{std::byte{2}, std::byte{1}}));

  // float4 codes 9 (−0.5), 8 (−0), 7 (6): −0 stays −0.
  std::vector<std::byte> codes{std::byte{0x89}, std::byte{0x07}};
  std::vector<std::byte> codeOut(2, std::byte{0xF0});
  castArrays(arrayOver(codes, ScalarType::float4e2m1fn, {3}), arrayOver(codeOut, ScalarType::float4e2m1fn, {3}));
  EXPECT_EQ(codeOut, (std::vector<std::byte>{std::byte{0x89}, std::byte{0xF7}}));
}

} // namespace
