// The unary math kernels as programs reach them: resolution by name in both
// modes, type inference, the value phase's operand checks and the scalar
// types each op refuses.

#include "tests/unit/TarselKernels/Unary/UnaryTestSupport.h"

#include "TarselRuntime/Kernels/Unary/UnaryKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace UnaryTests;
using KernelTests::arrayTypeRegister;
using KernelTests::callTypeInference;
using TarselRuntime::CallableKind;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::Operand;
using TarselRuntime::OperandType;
using TarselRuntime::Register;

// --- Resolution -------------------------------------------------------------------

TEST(UnaryKernelTest, EveryOpResolvesItsTwoPhasesInBothModes) {
  const OpProgram &p = unaryProgram();
  for (const std::string &op : unaryOps())
    for (Mode mode : bothModes) {
      SCOPED_TRACE(op);
      EXPECT_EQ(KernelTests::resolved(p.program, p.valueSymbol(op), mode).kind(), CallableKind::inferValue);
      EXPECT_EQ(KernelTests::resolved(p.program, p.typeSymbol(op), mode).kind(), CallableKind::inferType);
    }
}

TEST(UnaryKernelTest, NamesThatDifferOnlyALittleAreNotClaimed) {
  const OpProgram &p = unaryProgram();
  for (const char *name : {"tarsel.Tanh", "tarsel.tanh2", "tarsel.ab", "tarsel.abs ", "Tarsel.abs"})
    for (Mode mode : bothModes) {
      EXPECT_FALSE(TarselRuntime::Unary::resolveUnaryKernel(
          KernelTests::resolutionContext(p.program, p.valueSymbol(name), mode)))
          << name;
      EXPECT_FALSE(TarselRuntime::resolveBuiltinKernel(KernelTests::resolutionContext(p.program, p.valueSymbol(name), mode)))
          << name;
    }
}

TEST(UnaryKernelTest, TheFamilyHoldsReferencePositionSeventeen) {
  const OpProgram &p = unaryProgram();
  const auto reference = TarselRuntime::builtinKernelResolvers();
  const auto context = KernelTests::resolutionContext(p.program, p.valueSymbol("tarsel.tanh"), Mode::fast);
  for (std::size_t i = 0; i < reference.size(); ++i)
    EXPECT_EQ(reference[i](context).has_value(), i == 17) << "reference position " << i;
  for (const auto &fast : TarselRuntime::fastKernelResolvers())
    EXPECT_FALSE(fast(context));
}

// --- Type inference -----------------------------------------------------------------

TEST(UnaryKernelTest, TypeInferenceGivesTheInputTypeInADenseLayout) {
  struct Row {
    std::string op;
    ScalarType type;
    std::vector<int64_t> shape;
  };
  const std::vector<Row> rows = {
      {"tarsel.tanh", ScalarType::float32, {2, 3}},
      {"tarsel.abs", ScalarType::int8, {}},
      {"tarsel.relu", ScalarType::uint128, {-1, 4}},
      {"tarsel.exp", ScalarType::cfloat16, {0, 5, 1}},
      // The op's support for the type is the value phase's business.
      {"tarsel.tanh", ScalarType::bool_, {3}},
      {"tarsel.tanh", ScalarType::float4e2m1fn, {7}},
      {"tarsel.sqrt", ScalarType::cfloat32, {2}},
  };
  for (const Row &row : rows)
    for (Mode mode : bothModes) {
      SCOPED_TRACE(row.op + " " + std::string(TarselNumerics::name(row.type)));
      const KernelTests::TypeInferenceRun run =
          callTypeInference(unaryProgram(), row.op, {arrayTypeRegister(row.type, row.shape)}, 1, mode);
      ASSERT_EQ(run.refusal, "no error");
      ASSERT_TRUE(run.outputs[0]);
      const NDArrayDescriptor &out = *run.outputs[0];
      std::vector<int64_t> ordering(row.shape.size());
      std::iota(ordering.begin(), ordering.end(), int64_t(0));
      EXPECT_EQ(out.scalarType(), row.type);
      EXPECT_EQ(out.shape(), row.shape);
      EXPECT_TRUE(out.alignments().empty());
      EXPECT_EQ(out.interleave(), std::vector<int64_t>(row.shape.size(), 1));
      EXPECT_EQ(out.ordering(), ordering);
      EXPECT_EQ(out.storageKind(), NDArrayDescriptor::StorageKind::bytes);
    }
}

TEST(UnaryKernelTest, TypeInferenceAcceptsAnArrayValueAndTypesOnlyOutputZero) {
  Bytes block(24);
  const KernelTests::TypeInferenceRun run = callTypeInference(
      unaryProgram(), "tarsel.sin", {KernelTests::arrayRegister(arrayOver(block, ScalarType::float32, {3, 2}))}, 2,
      Mode::reference);
  ASSERT_EQ(run.refusal, "no error");
  ASSERT_TRUE(run.outputs[0]);
  EXPECT_EQ(run.outputs[0]->shape(), (std::vector<int64_t>{3, 2}));
  EXPECT_EQ(run.outputs[0]->scalarType(), ScalarType::float32);
  EXPECT_FALSE(run.outputs[1]);
}

TEST(UnaryKernelTest, TypeInferenceRefusals) {
  struct Row {
    std::vector<Register> inputs;
    std::size_t outputCount;
    std::string message;
  };
  std::vector<Row> rows;
  rows.push_back({{arrayTypeRegister(ScalarType::float32, {2}), arrayTypeRegister(ScalarType::float32, {2})}, 1,
                  "Expected 1 input, but got 2."});
  rows.push_back({{}, 1, "Expected 1 input, but got 0."});
  rows.push_back({{Operand(OperandType::scalar(ScalarType::float32))}, 1, "Expected an NDArray input at index 0."});
  rows.push_back({{arrayTypeRegister(ScalarType::float32, {2})}, 0, "Expected 1 output, but got 0."});
  for (Row &row : rows) {
    const KernelTests::TypeInferenceRun run =
        callTypeInference(unaryProgram(), "tarsel.log", std::move(row.inputs), row.outputCount, Mode::reference);
    EXPECT_EQ(run.refusal, row.message);
    for (const auto &output : run.outputs)
      EXPECT_FALSE(output) << row.message;
  }
}

// --- Value phase: operand checks and refused types --------------------------------

TEST(UnaryKernelTest, ValuePhaseChecksOperandCounts) {
  Bytes a(8), b(8);
  const OpProgram &p = unaryProgram();
  for (Mode mode : bothModes) {
    std::vector<Register> bank{KernelTests::arrayRegister(arrayOver(a, ScalarType::float32, {2})),
                               KernelTests::arrayRegister(arrayOver(b, ScalarType::float32, {2}))};
    const auto call = [&](std::vector<uint32_t> inputs, std::vector<uint32_t> outputs) {
      return kernelRefusal("tarsel.exp", [&] {
        KernelTests::invoke(KernelTests::resolved(p.program, p.valueSymbol("tarsel.exp"), mode), p.program,
                            p.valueSymbol("tarsel.exp"), bank, inputs, outputs);
      });
    };
    EXPECT_EQ(call({0, 1}, {1}), "Expected 1 input, but got 2.");
    EXPECT_EQ(call({}, {1}), "Expected 1 input, but got 0.");
    EXPECT_EQ(call({0}, {}), "Expected 1 output, but got 0.");
    EXPECT_EQ(call({0}, {0, 1}), "Expected 1 output, but got 2.");
  }
}

/// The scalar types no op computes on.
std::vector<ScalarType> refusedByEveryOp() {
  std::vector<ScalarType> types = {ScalarType::bool_, ScalarType::float8e8m0fn, ScalarType::float4e2m1fn};
  for (ScalarType t : TarselNumerics::allScalarTypes)
    if (TarselNumerics::isInteger(t) && TarselNumerics::isSubByte(t))
      types.push_back(t);
  return types;
}

TEST(UnaryKernelTest, RefusedTypesFailEvenWhenEmptyAndWriteNothing) {
  std::vector<std::pair<std::string, ScalarType>> cases;
  for (const std::string &op : unaryOps())
    for (ScalarType t : refusedByEveryOp())
      cases.emplace_back(op, t);
  for (const std::string &op : unaryOps())
    if (std::ranges::find(complexOps(), op) == complexOps().end())
      for (ScalarType t : {ScalarType::cfloat16, ScalarType::cfloat32, ScalarType::cfloat64})
        cases.emplace_back(op, t);
  ASSERT_EQ(cases.size(), 22u * 16u + 12u * 3u);
  for (const auto &[op, type] : cases)
    for (Mode mode : bothModes)
      for (int64_t count : {0, 3}) {
        SCOPED_TRACE(op + " " + std::string(TarselNumerics::name(type)) + " count " + std::to_string(count));
        Bytes in(48, std::byte{0x11}), out(48, std::byte{0x5A});
        EXPECT_EQ(errorOf(op, [&] { runUnary(op, arrayOver(in, type, {count}), arrayOver(out, type, {count}), mode); }),
                  unsupported(op, type));
        EXPECT_EQ(out, Bytes(48, std::byte{0x5A}));
      }
}

TEST(UnaryKernelTest, TheSeventeenOpsWithoutIntegerArithmeticRefuseNonEmptyIntegerInputs) {
  const std::vector<std::string> computing = {"tarsel.abs", "tarsel.relu", "tarsel.round", "tarsel.sigmoid",
                                              "tarsel.sinh"};
  const ScalarType integers[] = {ScalarType::int8,  ScalarType::int16,  ScalarType::int32,  ScalarType::int64,
                                 ScalarType::int128, ScalarType::uint8, ScalarType::uint16, ScalarType::uint32,
                                 ScalarType::uint64, ScalarType::uint128};
  int refusing = 0;
  for (const std::string &op : unaryOps()) {
    if (std::ranges::find(computing, op) != computing.end())
      continue;
    ++refusing;
    for (ScalarType type : integers)
      for (Mode mode : bothModes) {
        SCOPED_TRACE(op + " " + std::string(TarselNumerics::name(type)));
        Bytes in(64, std::byte{0x01}), out(64, std::byte{0x5A});
        // Empty: succeeds and writes nothing.
        EXPECT_EQ(errorOf(op, [&] { runUnary(op, arrayOver(in, type, {0, 3}), arrayOver(out, type, {0, 3}), mode); }),
                  "no error");
        // Rank 0 (one element) and [2, 2]: refused before anything is written.
        EXPECT_EQ(errorOf(op, [&] { runUnary(op, arrayOver(in, type, {}), arrayOver(out, type, {}), mode); }),
                  unsupported(op, type));
        EXPECT_EQ(errorOf(op, [&] { runUnary(op, arrayOver(in, type, {2, 2}), arrayOver(out, type, {2, 2}), mode); }),
                  unsupported(op, type));
        EXPECT_EQ(out, Bytes(64, std::byte{0x5A}));
      }
  }
  EXPECT_EQ(refusing, 17);
}

TEST(UnaryKernelTest, CoshOnInt32NamesTheType) {
  Bytes in(4), out(4);
  EXPECT_EQ(errorOf("tarsel.cosh",
                    [&] {
                      runUnary("tarsel.cosh", arrayOver(in, ScalarType::int32, {}), arrayOver(out, ScalarType::int32, {}),
                               Mode::reference);
                    }),
            "Kernel tarsel.cosh does not support scalar type int32.");
}

TEST(UnaryKernelTest, AnOutputOfAnotherScalarTypeIsRefusedBeforeWriting) {
  struct Row {
    std::string op;
    ScalarType input;
    ScalarType output;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"tarsel.round", ScalarType::int16, ScalarType::float16, "Type Int16 does not match scalar type Float16"},
      {"tarsel.tanh", ScalarType::float32, ScalarType::float64, "Type Float does not match scalar type Double"},
      {"tarsel.abs", ScalarType::float8e4m3fn, ScalarType::uint8, "Type Float8<E4M3FNSpec> does not match scalar type UInt8"},
      {"tarsel.relu", ScalarType::uint128, ScalarType::int128, "Type UInt128 does not match scalar type int128"},
      {"tarsel.sinh", ScalarType::int64, ScalarType::uint64, "Type Int64 does not match scalar type UInt64"},
      {"tarsel.exp", ScalarType::cfloat32, ScalarType::float64, "Type Complex<Float> does not match scalar type Double"},
      // The refusing ops check the output too, even for an empty input.
      {"tarsel.sqrt", ScalarType::uint8, ScalarType::int8, "Type UInt8 does not match scalar type Int8"},
  };
  for (const Row &row : rows)
    for (Mode mode : bothModes)
      for (int64_t count : {0, 2}) {
        SCOPED_TRACE(row.op + " count " + std::to_string(count));
        Bytes in(32, std::byte{0x40}), out(32, std::byte{0x5A});
        EXPECT_EQ(kernelRefusal(row.op,
                                [&] {
                                  runUnary(row.op, arrayOver(in, row.input, {count}),
                                           arrayOver(out, row.output, {count}), mode);
                                }),
                  row.message);
        EXPECT_EQ(out, Bytes(32, std::byte{0x5A}));
      }
}

TEST(UnaryKernelTest, AnOutputOfAnotherElementCountIsRefusedBeforeWriting) {
  struct Row {
    std::string op;
    ScalarType type;
    std::vector<int64_t> inputShape;
    std::vector<int64_t> outputShape;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"tarsel.exp", ScalarType::float32, {4}, {3}, "Expected the output to hold 4 elements, but it holds 3."},
      {"tarsel.relu", ScalarType::int128, {2, 2}, {5}, "Expected the output to hold 4 elements, but it holds 5."},
      {"tarsel.abs", ScalarType::bfloat16, {}, {0}, "Expected the output to hold 1 elements, but it holds 0."},
      {"tarsel.cos", ScalarType::cfloat64, {0}, {1}, "Expected the output to hold 0 elements, but it holds 1."},
      {"tarsel.atan", ScalarType::int32, {3}, {2}, "Expected the output to hold 3 elements, but it holds 2."},
  };
  for (const Row &row : rows)
    for (Mode mode : bothModes) {
      SCOPED_TRACE(row.op);
      Bytes in(96, std::byte{0x3C}), out(96, std::byte{0x5A});
      EXPECT_EQ(kernelRefusal(row.op,
                              [&] {
                                runUnary(row.op, arrayOver(in, row.type, row.inputShape),
                                         arrayOver(out, row.type, row.outputShape), mode);
                              }),
                row.message);
      EXPECT_EQ(out, Bytes(96, std::byte{0x5A}));
    }
}

TEST(UnaryKernelTest, AnOutputWhoseElementsShareStorageIsRefused) {
  struct Row {
    std::vector<int64_t> shape;
    std::vector<int64_t> strides;
    bool refused;
  };
  const std::vector<Row> rows = {
      {{4}, {0}, true},           // every element in one place
      {{2, 2}, {1, 1}, true},     // (0, 1) and (1, 0) share a place
      {{3, 2}, {1, 2}, true},     // (2, 0) and (0, 1) share a place
      {{3, 4}, {1, 3}, false},    // transposed
      {{1, 4}, {0, 1}, false},    // stride 0 on a dimension of one element
      {{2, 3}, {8, 2}, false},    // sliced
  };
  for (const Row &row : rows)
    for (Mode mode : bothModes) {
      Bytes in(96, std::byte{0x3C}), out(96, std::byte{0x5A});
      const int64_t count = std::accumulate(row.shape.begin(), row.shape.end(), int64_t(1), std::multiplies<>());
      const std::string refusal = kernelRefusal("tarsel.abs", [&] {
        runUnary("tarsel.abs", arrayOver(in, ScalarType::float32, {count}),
                 arrayOver(out, ScalarType::float32, row.shape, row.strides), mode);
      });
      EXPECT_EQ(refusal, row.refused ? "Expected an output whose elements do not share storage." : "no error")
          << testing::PrintToString(row.strides);
      if (row.refused) {
        EXPECT_EQ(out, Bytes(96, std::byte{0x5A}));
      }
    }
}

TEST(UnaryKernelTest, InterleavedArraysAreRefused) {
  Bytes in(64, std::byte{0}), out(64, std::byte{0x5A});
  const auto interleaved = [](Bytes &block) {
    return arrayOver(block, ScalarType::float32, {4, 2}, {2, 1}, 0, {2, 1});
  };
  for (Mode mode : bothModes) {
    EXPECT_EQ(kernelRefusal("tarsel.exp", [&] { runUnary("tarsel.exp", interleaved(in), arrayOver(out, ScalarType::float32, {4, 2}), mode); }),
              "Raw view must have trivial interleave to be converted to typed view");
    EXPECT_EQ(kernelRefusal("tarsel.exp", [&] { runUnary("tarsel.exp", arrayOver(in, ScalarType::float32, {4, 2}), interleaved(out), mode); }),
              "Raw view must have trivial interleave to be converted to typed view");
    EXPECT_EQ(out, Bytes(64, std::byte{0x5A}));
  }
}

} // namespace
