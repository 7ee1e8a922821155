#include "QUIB/Backport/BackportAdapters.h"

#include "QUIB/Backport/BackportError.h"
#include "QUIB/TensorRequirements.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Program/OperandType.h"
#include "tests/unit/QUIB/BackportTestSupport.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace QUIBTests;
using TarselRuntimeTests::arrayOperand;
using TarselRuntimeTests::floats;

namespace {

/// The shared array a register holds; an empty register or another value
/// fails the test by throwing.
const SharedNDArray &storedArray(const Register &reg) {
  const UnsafeNDArrayReference *reference = reg ? reg->getIf<Operand::Kind::ndArray>() : nullptr;
  if (!reference)
    throw std::runtime_error("the register holds no array");
  return std::get<SharedNDArray>(reference->backing);
}

std::vector<float> floatsOf(const SharedNDArray &array) {
  const float *start = array.view<float>()._start();
  return std::vector<float>(start, start + array.layout().scalarCount());
}

UniqueNDArray produced(std::initializer_list<float> values) {
  UniqueNDArray array(NDArrayDescriptor(ScalarType::float32, {static_cast<int64_t>(values.size())}));
  std::copy(values.begin(), values.end(), array.mutableRawView().view<float>()._start());
  return array;
}

/// One call's registers: input 0 in register 0, outputs in registers 1 and 2.
struct Call {
  std::vector<Register> inputRegisters;
  std::vector<Register> outputRegisters;
  std::vector<uint32_t> inputNumbers{0};
  std::vector<uint32_t> outputNumbers{0, 1};

  BoundOperands inputs() const { return BoundOperands(inputRegisters, inputNumbers); }
  MutableBoundOperands outputs() { return MutableBoundOperands(outputRegisters, outputNumbers); }
};

struct KernelFailure {
  std::string reason;
};

} // namespace

TEST(BackportAdaptersTest, ValueInferenceFillsOnlyEmptyOutputs) {
  const BackportProgramFixture fixture = makeBackportProgram();
  auto state = std::make_shared<int>(3);
  const SharedNDArray input = floats({1, 2}, {2});
  const SharedNDArray supplied = floats({0, 0}, {2});
  Call call{{arrayOperand(input)}, {arrayOperand(supplied), Register()}};

  backportCallOwnedInferValue(
      [&](const OwnedInputs &inputs, OwnedOutputs &outputs, const OwnedExecutionContext &context) {
        // The mirrors share the registers' storage.
        EXPECT_EQ(inputs.tensorReference(0).storage().box(), input.storage().box());
        EXPECT_EQ(outputs.tensorIndices(), std::vector<int64_t>{0});
        EXPECT_EQ(context.descriptor().name(), "test.split");
        EXPECT_EQ(context.profiling().activityId(), TarselCommon::ActivityIdentifier(0, 0));
        EXPECT_EQ(context.kernelState(), state);
        const float *in = inputs.rawTensorView(0).view<float>()._start();
        float *out = outputs.mutableRawTensorView(0).view<float>()._start();
        out[0] = in[0] * 10;
        out[1] = in[1] * 10;
        outputs.setNDArray(produced({in[0] + 1, in[1] + 1}), 1);
      },
      call.inputs(), call.outputs(), engineContext(fixture, state));

  // Register 0 keeps the caller's array, with the values written in place.
  EXPECT_EQ(storedArray(call.outputRegisters[0]).storage().box(), supplied.storage().box());
  EXPECT_EQ(floatsOf(supplied), (std::vector<float>{10, 20}));
  ASSERT_TRUE(call.outputRegisters[1].has_value());
  EXPECT_EQ(floatsOf(storedArray(call.outputRegisters[1])), (std::vector<float>{2, 3}));
  EXPECT_EQ(floatsOf(input), (std::vector<float>{1, 2}));
}

TEST(BackportAdaptersTest, ReplacingASuppliedOutputDoesNotReachItsRegister) {
  const BackportProgramFixture fixture = makeBackportProgram();
  const SharedNDArray supplied = floats({5, 6}, {2});
  Call call{{arrayOperand(floats({1, 2}, {2}))}, {arrayOperand(supplied), Register()}};

  backportCallOwnedInferValue(
      [](const OwnedInputs &, OwnedOutputs &outputs, const OwnedExecutionContext &) {
        outputs.mutableRawTensorView(0).view<float>()._start()[1] = 60;
        outputs.setNDArray(produced({-1, -1}), 0);
        outputs.setNDArray(produced({7, 8}), 1);
      },
      call.inputs(), call.outputs(), engineContext(fixture));

  EXPECT_EQ(storedArray(call.outputRegisters[0]).storage().box(), supplied.storage().box());
  EXPECT_EQ(floatsOf(storedArray(call.outputRegisters[0])), (std::vector<float>{5, 60}));
  EXPECT_EQ(floatsOf(storedArray(call.outputRegisters[1])), (std::vector<float>{7, 8}));
}

TEST(BackportAdaptersTest, ProducedArrayStillHeldByTheKernelIsStoredInStorageOfItsOwn) {
  const BackportProgramFixture fixture = makeBackportProgram();
  Call call{{arrayOperand(floats({1, 2}, {2}))}, {Register(), Register()}};
  std::optional<SharedNDArray> kept;

  backportCallOwnedInferValue(
      [&](const OwnedInputs &, OwnedOutputs &outputs, const OwnedExecutionContext &) {
        kept = floats({3, 4}, {2});
        outputs.setValue(InferenceValue(*kept), 0);
        outputs.setNDArray(produced({9, 9}), 1);
      },
      call.inputs(), call.outputs(), engineContext(fixture));

  kept->mutableView<float>()._start()[0] = 100;
  const SharedNDArray &stored = storedArray(call.outputRegisters[0]);
  EXPECT_NE(stored.storage().box(), kept->storage().box());
  EXPECT_EQ(floatsOf(stored), (std::vector<float>{3, 4}));
  EXPECT_TRUE(stored.storage().isUniquelyReferenced());
}

TEST(BackportAdaptersTest, KernelErrorReachesTheCallerAndNoRegisterIsWritten) {
  const BackportProgramFixture fixture = makeBackportProgram();
  const SharedNDArray supplied = floats({5, 6}, {2});
  Call call{{arrayOperand(floats({1, 2}, {2}))}, {arrayOperand(supplied), Register()}};

  try {
    backportCallOwnedInferValue(
        [](const OwnedInputs &, OwnedOutputs &outputs, const OwnedExecutionContext &) {
          outputs.setNDArray(produced({7, 8}), 1);
          throw KernelFailure{"no luck"};
        },
        call.inputs(), call.outputs(), engineContext(fixture));
    ADD_FAILURE() << "the kernel's error was lost";
  } catch (const KernelFailure &failure) {
    EXPECT_EQ(failure.reason, "no luck");
  }
  EXPECT_EQ(storedArray(call.outputRegisters[0]).storage().box(), supplied.storage().box());
  EXPECT_FALSE(call.outputRegisters[1].has_value());
}

TEST(BackportAdaptersTest, MissingProducedOutputIsRefusedBeforeAnyWrite) {
  const BackportProgramFixture fixture = makeBackportProgram();
  Call call{{arrayOperand(floats({1, 2}, {2}))}, {Register(), Register()}};
  const std::string text = TarselRuntimeTests::errorText([&] {
    backportCallOwnedInferValue(
        [](const OwnedInputs &, OwnedOutputs &outputs, const OwnedExecutionContext &) {
          outputs.setNDArray(produced({7, 8}), 0);
        },
        call.inputs(), call.outputs(), engineContext(fixture));
  });
  EXPECT_EQ(text, "Output 1 holds no array: the kernel did not allocate this return-intent output");
  EXPECT_FALSE(call.outputRegisters[0].has_value());
  EXPECT_FALSE(call.outputRegisters[1].has_value());
}

TEST(BackportAdaptersTest, TypeInferenceFillsOnlyTheCallersMirror) {
  const BackportProgramFixture fixture = makeBackportProgram();
  auto state = std::make_shared<int>(1);
  const NDArrayDescriptor inputType(ScalarType::float16, {4, 2});
  std::vector<Register> registers{Operand(OperandType::ndArray(inputType)), arrayOperand(floats({1}, {1})),
                                  Register()};
  const std::vector<uint32_t> numbers{0, 1, 2};
  OwnedOutputTypes outputTypes(2);
  const NDArrayDescriptor first(ScalarType::int8, {4});
  const NDArrayDescriptor second(ScalarType::float32, {2, 2});

  backportCallOwnedInferType(
      [&](const OwnedInputTypes &inputs, OwnedOutputTypes &outputs, const OwnedExecutionContext &context) {
        ASSERT_EQ(inputs.count(), 3);
        EXPECT_EQ(inputs.tensorRequirements(0), inputType);
        // An array value has no array type.
        EXPECT_FALSE(inputs.tensorRequirements(1).has_value());
        EXPECT_FALSE(inputs.tensorRequirements(2).has_value());
        EXPECT_EQ(context.kernelState(), state);
        outputs.setTensorRequirements(second, 1);
        outputs.setTensorRequirements(first, 0);
      },
      OperandTypes(registers, numbers), outputTypes, engineContext(fixture, state));

  EXPECT_EQ(std::move(outputTypes).takeTensorRequirements(), (std::vector<NDArrayDescriptor>{first, second}));
  EXPECT_EQ(registers[0]->getIf<Operand::Kind::type>() != nullptr, true);
  EXPECT_FALSE(registers[2].has_value());
}

TEST(BackportAdaptersTest, TypeInferenceErrorPassesThrough) {
  const BackportProgramFixture fixture = makeBackportProgram();
  std::vector<Register> registers{Register()};
  const std::vector<uint32_t> numbers{0};
  OwnedOutputTypes outputTypes(1);
  EXPECT_THROW(backportCallOwnedInferType(
                   [](const OwnedInputTypes &, OwnedOutputTypes &, const OwnedExecutionContext &) {
                     throw KernelFailure{"types"};
                   },
                   OperandTypes(registers, numbers), outputTypes, engineContext(fixture)),
               KernelFailure);
  EXPECT_FALSE(outputTypes.results()[0].has_value());
}

TEST(BackportAdaptersTest, DescriptorKeepsTheRequirementsLists) {
  QUIB::TensorRequirements requirements{QUIB::ScalarType::float16, {2, 3}, {}, {1, 1}, {0, 1}};
  const NDArrayDescriptor descriptor =
      backportNDArrayDescriptor(requirements.scalarType, requirements.shape, requirements.alignments,
                                requirements.interleave, requirements.ordering);
  EXPECT_EQ(descriptor.scalarType(), ScalarType::float16);
  EXPECT_EQ(descriptor.shape(), (std::vector<int64_t>{2, 3}));
  EXPECT_TRUE(descriptor.alignments().empty());
  EXPECT_EQ(descriptor.interleave(), (std::vector<int64_t>{1, 1}));
  EXPECT_EQ(descriptor.ordering(), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(descriptor.storageKind(), NDArrayDescriptor::StorageKind::bytes);

  const NDArrayDescriptor aligned = backportNDArrayDescriptor(QUIB::ScalarType::uint8, {4}, {1, 16}, {1}, {0});
  EXPECT_EQ(aligned.alignments(), (std::vector<int64_t>{1, 16}));
}

TEST(BackportAdaptersTest, EveryEngineScalarTypeConvertsToTheRuntimeTypeOfTheSameName) {
  for (QUIB::ScalarType engineType : TarselNumerics::allScalarTypes) {
    SCOPED_TRACE(std::string(TarselNumerics::name(engineType)));
    const NDArrayDescriptor descriptor = backportNDArrayDescriptor(engineType, {1}, {}, {1}, {0});
    EXPECT_EQ(TarselNumerics::name(descriptor.scalarType()), TarselNumerics::name(engineType));
  }
  EXPECT_EQ(QUIB::serializedId(QUIB::ScalarType::float8e8m0fn), 34u);
  EXPECT_EQ(backportNDArrayDescriptor(QUIB::ScalarType::float8e8m0fn, {}, {}, {}, {}).scalarType(),
            ScalarType::float8e8m0fn);
}

TEST(BackportAdaptersTest, UnknownScalarTypeIsRefusedBeforeTheLists) {
  for (uint8_t raw : {35, 200}) {
    try {
      // Lists that break the rules too: the element type is checked first.
      backportNDArrayDescriptor(static_cast<QUIB::ScalarType>(raw), {2, 3}, {1}, {}, {});
      ADD_FAILURE() << "no error";
    } catch (const BackportError &error) {
      EXPECT_EQ(error.kind(), BackportError::Kind::scalarTypeConversionFailed);
      EXPECT_EQ(error.serializedId(), raw);
      EXPECT_EQ(std::string(error.what()), "Backport: scalar type conversion failed for serializedId " + std::to_string(raw));
    }
  }
}

TEST(BackportAdaptersTest, BrokenRequirementsAreRefusedByTheDescriptorRules) {
  struct Case {
    std::vector<int64_t> shape, alignments, interleave, ordering;
    std::string expected;
  };
  const Case cases[] = {
      {{2, 3}, {1, 8}, {1, 1}, {0, 1}, "Shape with 2 dimensions requires 3 alignments."},
      {{2, 3}, {}, {1}, {0, 1}, "Shape with 2 dimensions requires 2 interleave dimensions."},
      {{3, 4}, {}, {2, 1}, {0, 1}, "Dimension 0 length 3 not divisible by interleave 2 is unsupported."},
      {{3, 4}, {}, {1, 1}, {0}, "Shape with 2 dimensions requires 2 ordering dimensions."},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TarselRuntimeTests::errorText([&] {
                backportNDArrayDescriptor(QUIB::ScalarType::float32, c.shape, c.alignments, c.interleave, c.ordering);
              }),
              c.expected);
}
