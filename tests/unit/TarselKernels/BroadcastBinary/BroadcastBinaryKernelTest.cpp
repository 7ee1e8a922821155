// Resolution, type inference and refusals of the broadcast-driver binary
// family: which names the fast resolver claims, the inferred output types,
// and every refusal of a value call, each made before anything is written.

#include "tests/unit/TarselKernels/BroadcastBinary/BroadcastBinaryTestSupport.h"

#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryKernel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace BroadcastBinaryTests;
using TarselRuntime::CallableKind;

const char *const arithmeticOps[] = {"add", "sub", "mul", "divide", "floor_divide",
                                     "modulo", "pow", "minimum", "maximum"};

TEST(BroadcastBinaryKernel, TheFastResolverClaimsTheNineOpsUnderBothNames) {
  for (const char *op : arithmeticOps)
    for (const std::string prefix : {"tarsel.", "tarsel.decomposable.broadcasting_"}) {
      const std::string name = prefix + op;
      const auto type = TarselRuntime::BroadcastBinary::resolveFastBinaryKernel(
          resolutionContext(ops().program, ops().typeSymbol(name), Mode::fast));
      const auto value = TarselRuntime::BroadcastBinary::resolveFastBinaryKernel(
          resolutionContext(ops().program, ops().valueSymbol(name), Mode::fast));
      ASSERT_TRUE(type && value) << name;
      EXPECT_EQ(type->kind(), CallableKind::inferType) << name;
      EXPECT_EQ(value->kind(), CallableKind::inferValue) << name;
    }
  // The logical and bitwise ops belong to the type-switch family.
  for (const char *name : {"tarsel.and", "tarsel.bitwise_xor"}) {
    EXPECT_FALSE(TarselRuntime::BroadcastBinary::resolveFastBinaryKernel(
        resolutionContext(ops().program, ops().valueSymbol(name), Mode::fast)))
        << name;
    EXPECT_FALSE(TarselRuntime::BroadcastBinary::resolveFastBinaryKernel(
        resolutionContext(ops().program, ops().typeSymbol(name), Mode::fast)))
        << name;
  }
}

TEST(BroadcastBinaryKernel, TheFamilyHoldsFastPositionThree) {
  const auto context = resolutionContext(ops().program, ops().valueSymbol("tarsel.add"), Mode::fast);
  const auto fast = TarselRuntime::fastKernelResolvers();
  for (std::size_t i = 0; i < fast.size(); ++i)
    EXPECT_EQ(fast[i](context).has_value(), i == 3) << "fast position " << i;
  const std::optional<TarselRuntime::Callable> found = TarselRuntime::resolveBuiltinKernel(context);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind(), CallableKind::inferValue);
}

TEST(BroadcastBinaryKernel, TypeInferenceBroadcastsTheShapes) {
  struct Case {
    std::vector<int64_t> a, b, expected;
  };
  const std::vector<Case> cases = {
      {{2, 3}, {3}, {2, 3}}, {{2, 1}, {1, 4}, {2, 4}}, {{5}, {}, {5}}, {{}, {}, {}}, {{0, 1}, {1, 3}, {0, 3}}};
  for (const Case &c : cases) {
    const TypeInferenceRun run = callTypeInference(
        ops(), "tarsel.decomposable.broadcasting_sub",
        {arrayTypeRegister(ScalarType::int16, c.a), arrayTypeRegister(ScalarType::int16, c.b)}, 1, Mode::fast);
    ASSERT_EQ(run.refusal, "no error");
    ASSERT_TRUE(run.outputs[0]);
    const TarselRuntime::NDArrayDescriptor &d = *run.outputs[0];
    EXPECT_EQ(d.scalarType(), ScalarType::int16);
    EXPECT_EQ(d.shape(), c.expected);
    EXPECT_TRUE(d.alignments().empty());
    EXPECT_EQ(d.interleave(), std::vector<int64_t>(c.expected.size(), 1));
    std::vector<int64_t> identity(c.expected.size());
    std::iota(identity.begin(), identity.end(), int64_t(0));
    EXPECT_EQ(d.ordering(), identity);
  }
  // Any scalar type is accepted by type inference, bool too.
  const TypeInferenceRun boolRun = callTypeInference(
      ops(), "tarsel.pow", {arrayTypeRegister(ScalarType::bool_, {3}), arrayTypeRegister(ScalarType::bool_, {3})}, 1,
      Mode::fast);
  ASSERT_EQ(boolRun.refusal, "no error");
  EXPECT_EQ(boolRun.outputs[0]->scalarType(), ScalarType::bool_);
}

TEST(BroadcastBinaryKernel, TypeInferenceRefusalsNameThePlainOp) {
  struct Case {
    const char *what;
    std::vector<TarselRuntime::Register> inputs;
    std::string message;
  };
  const auto i32 = [](std::vector<int64_t> shape) { return arrayTypeRegister(ScalarType::int32, std::move(shape)); };
  const std::vector<Case> cases = {
      {"one input", {i32({2})}, "Expected two inputs."},
      {"three inputs", {i32({2}), i32({2}), i32({2})}, "Expected two inputs."},
      {"a scalar input", {i32({2}), scalarRegister(ScalarType::int32, 1)}, "Expected operands to be tensors."},
      {"types differ before shapes", {i32({2, 3}), arrayTypeRegister(ScalarType::float32, {4})},
       "Expected inputs to have the same type."},
      {"shapes that do not broadcast", {i32({2, 3}), i32({4})}, "Cannot broadcast shapes [2, 3] and [4]"},
  };
  for (const Case &c : cases) {
    std::vector<TarselRuntime::Register> bank = c.inputs;
    std::vector<uint32_t> inputIndices;
    for (uint32_t i = 0; i < bank.size(); ++i)
      inputIndices.push_back(i);
    const TarselRuntime::Register marker =
        TarselRuntime::Operand(TarselRuntime::OperandType::scalar(ScalarType::int32));
    bank.push_back(marker);
    const uint32_t symbol = ops().typeSymbol("tarsel.decomposable.broadcasting_sub");
    // kernelRefusal also checks that the error names the plain op.
    EXPECT_EQ(kernelRefusal("tarsel.sub",
                            [&] {
                              invoke(resolved(ops().program, symbol, Mode::fast), ops().program, symbol, bank,
                                     inputIndices, {uint32_t(bank.size() - 1)});
                            }),
              c.message)
        << c.what;
    EXPECT_FALSE(typeIn(bank.back())->ndArrayDescriptor()) << c.what << ": the output type was written";
  }
}

TEST(BroadcastBinaryKernel, TheExportedInferenceServesTheLogicalOpsUnderTheirNames) {
  // What the type-switch family's reference resolver calls for "tarsel.and"
  // and the other logical and bitwise ops.
  for (const char *name : {"tarsel.and", "tarsel.bitwise_xor"}) {
    std::vector<TarselRuntime::Register> bank{arrayTypeRegister(ScalarType::bool_, {2, 1}),
                                              arrayTypeRegister(ScalarType::bool_, {3}), std::nullopt};
    const std::vector<uint32_t> inputs{0, 1}, outputs{2};
    const TarselRuntime::Kernel::Descriptor descriptor(ops().program, ops().typeSymbol(name), 0);
    TarselRuntime::BroadcastBinary::inferBinaryElementwiseType(
        TarselRuntime::Kernel::InputTypes(bank, inputs), TarselRuntime::Kernel::OutputTypes(bank, outputs, descriptor),
        name);
    const TarselRuntime::OperandType *type = typeIn(bank[2]);
    ASSERT_TRUE(type && type->ndArrayDescriptor()) << name;
    EXPECT_EQ(type->ndArrayDescriptor()->scalarType(), ScalarType::bool_);
    EXPECT_EQ(type->ndArrayDescriptor()->shape(), (std::vector<int64_t>{2, 3}));

    bank[1] = arrayTypeRegister(ScalarType::uint8, {3});
    EXPECT_EQ(kernelRefusal(name,
                            [&] {
                              TarselRuntime::BroadcastBinary::inferBinaryElementwiseType(
                                  TarselRuntime::Kernel::InputTypes(bank, inputs),
                                  TarselRuntime::Kernel::OutputTypes(bank, outputs, descriptor), name);
                            }),
              "Expected inputs to have the same type.");
  }
}

TEST(BroadcastBinaryKernel, ValueCallRefusalsComeBeforeAnyWrite) {
  struct Case {
    const char *what;
    std::string op;
    ScalarType aType, bType, outType;
    std::vector<int64_t> aShape, bShape, outShape;
    std::vector<int64_t> outInterleave;
    std::string description;
  };
  const std::vector<Case> cases = {
      {"output of another type", "tarsel.add", ScalarType::int16, ScalarType::int16, ScalarType::int32, {4}, {4}, {4},
       {}, "Kernel tarsel.add invoked with invalid parameters. Type Int16 does not match scalar type Int32"},
      {"second input of another type", "tarsel.mul", ScalarType::int16, ScalarType::uint16, ScalarType::int16, {4},
       {4}, {4}, {}, "Kernel tarsel.mul invoked with invalid parameters. Type Int16 does not match scalar type UInt16"},
      {"output the inputs do not stretch to", "tarsel.sub", ScalarType::int8, ScalarType::int8, ScalarType::int8,
       {3}, {3}, {4}, {}, "Kernel tarsel.sub invoked with invalid parameters. Cannot broadcast dim 0 to 4"},
      {"output of lower rank", "tarsel.minimum", ScalarType::int8, ScalarType::int8, ScalarType::int8, {2, 2}, {2},
       {2}, {}, "Kernel tarsel.minimum invoked with invalid parameters. Cannot broadcast shape [2, 2] to shape [2] of lower rank"},
      {"interleaved output", "tarsel.maximum", ScalarType::int8, ScalarType::int8, ScalarType::int8, {2, 8}, {2, 8},
       {2, 8}, {1, 4},
       "Kernel tarsel.maximum invoked with invalid parameters. Raw view must have trivial interleave to be converted "
       "to typed view"},
      {"modulo of complex numbers", "tarsel.modulo", ScalarType::cfloat32, ScalarType::cfloat32,
       ScalarType::cfloat32, {2}, {2}, {2}, {}, "Kernel tarsel.modulo does not support scalar type cfloat32."},
      {"bool", "tarsel.add", ScalarType::bool_, ScalarType::bool_, ScalarType::bool_, {2}, {2}, {2}, {},
       "Kernel tarsel.add does not support scalar type bool."},
      {"a packed integer", "tarsel.add", ScalarType::int4, ScalarType::int4, ScalarType::int4, {2}, {2}, {2}, {},
       "Kernel tarsel.add does not support scalar type int4."},
      {"int128", "tarsel.mul", ScalarType::int128, ScalarType::int128, ScalarType::int128, {2}, {2}, {2}, {},
       "Kernel tarsel.mul does not support scalar type int128."},
      {"float4", "tarsel.sub", ScalarType::float4e2m1fn, ScalarType::float4e2m1fn, ScalarType::float4e2m1fn, {2},
       {2}, {2}, {}, "Kernel tarsel.sub does not support scalar type float4e2m1fn."},
      {"decomposable pow of bool", "tarsel.decomposable.broadcasting_pow", ScalarType::bool_, ScalarType::bool_,
       ScalarType::bool_, {2}, {2}, {2}, {}, "Kernel tarsel.pow does not support scalar type bool."},
  };
  for (const Case &c : cases) {
    Bytes a(64, std::byte{1}), b(64, std::byte{2}), out(64, std::byte{0x5A});
    const std::string plain =
        c.op.starts_with("tarsel.decomposable.broadcasting_") ? "tarsel." + c.op.substr(33) : c.op;
    EXPECT_EQ(kernelErrorDescription(plain,
                                     [&] {
                                       run(c.op, {arrayOver(a, c.aType, c.aShape), arrayOver(b, c.bType, c.bShape)},
                                           arrayOver(out, c.outType, c.outShape, {}, 0, c.outInterleave));
                                     }),
              c.description)
        << c.what;
    EXPECT_EQ(out, Bytes(64, std::byte{0x5A})) << c.what << ": the output was written";
  }
}

TEST(BroadcastBinaryKernel, ValueCallCountsOperands) {
  Bytes a(16), out(16);
  const SharedNDArray x = arrayOver(a, ScalarType::int32, {4}), o = arrayOver(out, ScalarType::int32, {4});
  EXPECT_EQ(kernelRefusal("tarsel.sub", [&] { callValue(ops(), "tarsel.decomposable.broadcasting_sub", {x, x, x}, {o}, Mode::fast); }),
            "Expected 2 inputs, but got 3.");
  EXPECT_EQ(kernelRefusal("tarsel.add", [&] { callValue(ops(), "tarsel.add", {x, x}, {o, o}, Mode::fast); }),
            "Expected 1 output, but got 2.");
  // Three inputs and two outputs: the inputs are counted first.
  EXPECT_EQ(kernelRefusal("tarsel.add", [&] { callValue(ops(), "tarsel.add", {x, x, x}, {o, o}, Mode::fast); }),
            "Expected 2 inputs, but got 3.");
}

} // namespace
