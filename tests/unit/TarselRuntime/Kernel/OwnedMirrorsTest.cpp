// Owned mirrors: converting register lists and contexts into owned values,
// the owned lists' accessors and the write-back of produced outputs.

#include "TarselRuntime/Kernel/OwnedMirrors.h"

#include "TarselRuntime/Kernel/BoundOperands.h"
#include "TarselRuntime/Support/Log.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/CapturedLog.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselNumerics::ScalarType;
using TarselRuntimeTests::errorText;
using TarselRuntimeTests::malformedText;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

using TarselRuntimeTests::arrayOperand;
using TarselRuntimeTests::CapturedLog;
using TarselRuntimeTests::floats;

const SharedNDArray &storedArray(const Register &reg) {
  return std::get<SharedNDArray>(reg->getIf<Operand::Kind::ndArray>()->backing);
}

TEST(OwnedInputs, FromBoundOperands) {
  SharedNDArray array = floats({1, 2}, {2});
  std::vector<Register> registers{arrayOperand(array), Operand(Scalar(ScalarType::int8, std::nullopt))};
  const std::vector<uint32_t> numbers{0, 1};
  OwnedInputs owned = BoundOperands(registers, numbers).toOwned();
  EXPECT_EQ(owned.count(), 2);
  EXPECT_EQ(owned.tensorIndices(), std::vector<int64_t>{0});
  EXPECT_EQ(owned.tensorReference(0).storage().box(), array.storage().box());
  EXPECT_EQ(owned.rawTensorView(0).scalarCount(), 2);
  EXPECT_EQ(errorText([&] { owned.tensorReference(1); }), "Input 1 holds no array");
  EXPECT_EQ(errorText([&] { owned.rawTensorView(2); }), "Input position 2 is out of range for 2 inputs");
}

TEST(OwnedOutputs, SettersAndViews) {
  OwnedOutputs outputs(std::vector<std::optional<SharedNDArray>>(3));
  EXPECT_EQ(errorText([&] { outputs.tensorReference(0); }),
            "Output 0 holds no array: the kernel did not allocate this return-intent output");

  UniqueNDArray produced(NDArrayDescriptor(ScalarType::float32, {2}));
  const std::byte *start = produced.mutableRawView()._start();
  outputs.setNDArray(std::move(produced), 0);
  outputs.mutableRawTensorView(0).view<float>()._start()[1] = 8;
  EXPECT_EQ(outputs.tensorReference(0).rawView()._view().startAddress(), start);
  EXPECT_EQ(outputs.tensorReference(0).view<float>()._start()[1], 8.0f);

  // An unowned view becomes shared ownership of the same bytes.
  std::vector<float> caller{1, 2, 3};
  const std::vector<int64_t> shape{3};
  NDArrayUnownedView view(reinterpret_cast<std::byte *>(caller.data()), 12, 0, ScalarType::float32,
                          shape);
  outputs.setValue(InferenceValue::fromOperand(Operand(UnsafeNDArrayReference{view})), 1);
  EXPECT_EQ(outputs.rawTensorView(1)._view().startAddress(),
            reinterpret_cast<std::byte *>(caller.data()));
  EXPECT_EQ(outputs.tensorIndices(), (std::vector<int64_t>{0, 1}));

  EXPECT_EQ(errorText([&] { outputs.setValue(InferenceValue(PixelBuffer::create(1, 1, 32)), 2); }),
            "Cannot store a value of kind image as output 2: only arrays can be stored");
}

TEST(OwnedOutputs, UpdateFromOwnedFillsOnlyEmptyRegisters) {
  SharedNDArray supplied = floats({1}, {1});
  std::vector<Register> registers{arrayOperand(supplied), Register()};
  const std::vector<uint32_t> numbers{0, 1};
  MutableBoundOperands outputs(registers, numbers);
  OwnedOutputs owned = outputs.toOwned();
  EXPECT_EQ(owned.tensorIndices(), std::vector<int64_t>{0});

  // The kernel replaces output 0 in the mirror and produces output 1.
  SharedNDArray replaced = floats({5}, {1});
  SharedNDArray produced = floats({7, 8}, {2});
  const std::byte *producedStart = produced.rawView()._view().startAddress();
  std::vector<std::optional<SharedNDArray>> entries{replaced, std::move(produced)};
  outputs.updateFromOwned(OwnedOutputs(std::move(entries)));

  // Output 0 was supplied by the caller and keeps its array.
  EXPECT_EQ(storedArray(registers[0]).storage().box(), supplied.storage().box());
  // Output 1's box had no other owner: stored without copying.
  EXPECT_EQ(storedArray(registers[1]).rawView()._view().startAddress(), producedStart);
  EXPECT_TRUE(storedArray(registers[1]).storage().isUniquelyReferenced());
}

TEST(OwnedOutputs, UpdateFromOwnedCopiesStorageThatIsStillShared) {
  std::vector<Register> registers(1);
  const std::vector<uint32_t> numbers{0};
  SharedNDArray kept = floats({3, 4}, {2});
  MutableBoundOperands(registers, numbers).updateFromOwned(OwnedOutputs({kept}));

  const SharedNDArray &stored = storedArray(registers[0]);
  EXPECT_NE(stored.storage().box(), kept.storage().box());
  EXPECT_EQ(stored.view<float>()._start()[0], 3.0f);
  EXPECT_EQ(stored.view<float>()._start()[1], 4.0f);
  // Writes through what the kernel kept do not reach the register.
  kept.mutableView<float>()._start()[0] = 9;
  EXPECT_EQ(stored.view<float>()._start()[0], 3.0f);
}

TEST(OwnedOutputs, UpdateFromOwnedRefusals) {
  std::vector<Register> registers(2);
  const std::vector<uint32_t> numbers{0, 1};
  MutableBoundOperands outputs(registers, numbers);
  EXPECT_EQ(errorText([&] { outputs.updateFromOwned(OwnedOutputs({std::nullopt})); }),
            "Expected 2 owned outputs, one per output, but got 1");
  // Output 1 was not produced: nothing is written, not even output 0.
  EXPECT_EQ(errorText([&] { outputs.updateFromOwned(OwnedOutputs({floats({1}, {1}), std::nullopt})); }),
            "Output 1 holds no array: the kernel did not allocate this return-intent output");
  EXPECT_FALSE(registers[0].has_value());
}

TEST(OwnedTypes, InputTypesAndOutputTypes) {
  const NDArrayDescriptor descriptor(ScalarType::int32, {2, -1});
  std::vector<Register> registers{Operand(OperandType::ndArray(descriptor)), arrayOperand(floats({1}, {1}))};
  const std::vector<uint32_t> numbers{0, 1};
  OwnedInputTypes inputs = OperandTypes(registers, numbers).toOwned();
  EXPECT_EQ(inputs.count(), 2);
  EXPECT_EQ(inputs.tensorRequirements(0), descriptor);
  EXPECT_EQ(inputs.tensorRequirements(1), std::nullopt);

  OwnedOutputTypes outputs(2);
  EXPECT_EQ(outputs.count(), 2);
  outputs.setTensorRequirements(descriptor, 0);
  EXPECT_EQ(errorText([&] { OwnedOutputTypes(outputs).takeTensorRequirements(); }),
            "Output 1 requirements were not set by the type inference kernel");
  outputs.setTensorRequirements(NDArrayDescriptor(ScalarType::bool_, {}), 1);
  std::vector<NDArrayDescriptor> results = std::move(outputs).takeTensorRequirements();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], descriptor);
  EXPECT_EQ(results[1].scalarType(), ScalarType::bool_);
}

TEST(OwnedKernelDescriptor, CountsComeFromTypesAndIntents) {
  OwnedKernelDescriptor descriptor(
      "tarsel.split", Kernel::Kind::inferValue,
      {ArgumentIntent::return_, ArgumentIntent::out, ArgumentIntent::inout}, {});
  EXPECT_EQ(descriptor.inputCount(), 0);
  EXPECT_EQ(descriptor.outputCount(), 3);
  EXPECT_TRUE(descriptor.outputTypes().empty());
  EXPECT_EQ(descriptor.outputIntent(2), ArgumentIntent::inout);
  EXPECT_EQ(errorText([&] { descriptor.outputIntent(3); }),
            "Output position 3 is out of range for 3 outputs");
}

struct EncodeProgram {
  std::shared_ptr<const Zulk::Program> program;
  uint32_t symbol;
};

/// An encoding kernel: a compute stream, an array and an image input, an
/// array and a context output, and attributes of several kinds.
EncodeProgram encodeProgram(std::vector<OutputIntent> intents) {
  ProgramFileBuilder builder;
  const uint32_t f32 = builder.addScalarType(ScalarType::float32);
  const uint32_t array = builder.addNDArrayType({.elementType = f32, .shape = {2, -1}});
  const uint32_t image = builder.addImageType({.height = 4, .width = 6, .fourCC = 32});
  const uint32_t stream = builder.addComputeStreamType();
  const uint32_t context = builder.addContextType({f32});
  const uint32_t attributes = builder.addDictionaryAttr({
      {"axis", builder.addIntegerAttr(-1)},
      {"mode", builder.addStringAttr("fast")},
      {"type", builder.addTypeAttr(f32)},
  });
  const uint32_t symbol = builder.addSymbol({.kind = SymbolKind::kernel,
                                             .name = "_MVtarsel.blur",
                                             .inputTypes = {stream, array, image},
                                             .resultTypes = {array, context},
                                             .outputIntents = intents,
                                             .attributes = attributes});
  return {std::make_shared<const Zulk::Program>(programFromBuiltFile(builder.build())), symbol};
}

TEST(OwnedKernelDescriptor, OfASymbol) {
  EncodeProgram p = encodeProgram({OutputIntent::return_, OutputIntent::inout});
  testing::internal::CaptureStderr();
  OwnedKernelDescriptor owned = OwnedKernelDescriptor::of(KernelSymbol(p.program, p.symbol));
  const std::string logged = testing::internal::GetCapturedStderr();

  EXPECT_EQ(owned.name(), "tarsel.blur");
  EXPECT_EQ(owned.kind(), Kernel::Kind::encode);
  // The compute stream is not an input of the kernel.
  ASSERT_EQ(owned.inputCount(), 2);
  ASSERT_TRUE(owned.inputTypes()[0] && owned.inputTypes()[0]->ndArray());
  EXPECT_EQ(owned.inputTypes()[0]->ndArray()->shape(), (std::vector<int64_t>{2, -1}));
  ASSERT_TRUE(owned.inputTypes()[1] && owned.inputTypes()[1]->image());
  EXPECT_EQ(owned.inputTypes()[1]->image()->width(), 6);
  // A context (kernel state) has no value descriptor: logged for debugging,
  // and absent.
  ASSERT_EQ(owned.outputTypes().size(), 2u);
  EXPECT_TRUE(owned.outputTypes()[0].has_value());
  EXPECT_FALSE(owned.outputTypes()[1].has_value());
  EXPECT_EQ(logged, "QUIB [debug]: Cannot convert operand of type context<[scalar<float32>]> to "
                    "ValueDescriptor\n");
  EXPECT_EQ(owned.outputIntents(),
            (std::vector<ArgumentIntent>{ArgumentIntent::return_, ArgumentIntent::inout}));
  // The type attribute has no owned form.
  EXPECT_EQ(owned.attributes(),
            (OwnedAttributeDictionary{{"axis", OwnedAttribute(int64_t{-1})}, {"mode", "fast"}}));
}

TEST(OwnedKernelDescriptor, OperandsWithoutDescriptorsAreLoggedBySeverityOfTheirKind) {
  // Meta operands (types for type inference) and context operands (kernel
  // state) are expected on kernel symbols; other kinds are errors.
  struct Case {
    const char *kind;
    std::function<uint32_t(ProgramFileBuilder &, uint32_t f32)> type;
    std::string text;
    Log::Severity severity;
  };
  const Case cases[] = {
      {"meta",
       [](ProgramFileBuilder &b, uint32_t f32) {
         return b.addTypeOfTypes("Meta", {b.addNDArrayType({.elementType = f32, .shape = {2}})});
       },
       "meta<ndArray<float32, [2]>>", Log::Severity::debug},
      {"context", [](ProgramFileBuilder &b, uint32_t f32) { return b.addContextType({f32}); },
       "context<[scalar<float32>]>", Log::Severity::debug},
      {"scalar", [](ProgramFileBuilder &, uint32_t f32) { return f32; }, "scalar<float32>",
       Log::Severity::error},
      {"custom", [](ProgramFileBuilder &b, uint32_t) { return b.addType("Opaque", {}); },
       "custom<Opaque>", Log::Severity::error},
  };
  for (const Case &c : cases) {
    ProgramFileBuilder builder;
    const uint32_t f32 = builder.addScalarType(ScalarType::float32);
    const uint32_t type = c.type(builder, f32);
    const uint32_t symbol = builder.addSymbol({.kind = SymbolKind::kernel,
                                               .name = "_MVtest.kinds",
                                               .inputTypes = {type},
                                               .resultTypes = {type},
                                               .outputIntents = {OutputIntent::return_}});
    const auto program = std::make_shared<const Zulk::Program>(programFromBuiltFile(builder.build()));
    CapturedLog log;
    OwnedKernelDescriptor owned = OwnedKernelDescriptor::of(KernelSymbol(program, symbol));
    EXPECT_FALSE(owned.inputTypes().at(0).has_value()) << c.kind;
    EXPECT_FALSE(owned.outputTypes().at(0).has_value()) << c.kind;
    const std::string line =
        Log::formatLine("Cannot convert operand of type " + c.text + " to ValueDescriptor", c.severity);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{line, line})) << c.kind;
  }
}

TEST(OwnedKernelDescriptor, OutputsWithoutIntentsAreRefused) {
  EncodeProgram p = encodeProgram({OutputIntent::return_});
  EXPECT_EQ(malformedText([&] { OwnedKernelDescriptor::of(KernelSymbol(p.program, p.symbol)); }),
            "Kernel symbol tarsel.blur has 2 outputs but 1 output intents");
}

TEST(OwnedExecutionContext, FromBothInterfaces) {
  EncodeProgram p = encodeProgram({OutputIntent::return_, OutputIntent::return_});
  auto state = std::make_shared<int>(4);
  const TarselCommon::ActivityIdentifier activity(6, 17);
  testing::internal::CaptureStderr();
  ExecutionContext registerContext(KernelDescriptor(p.program, p.symbol, 3), TarselCommon::Profiler(),
                                   activity, IntermediateLogger(), state);
  OwnedExecutionContext fromRegister = toOwned(registerContext);
  Kernel::ExecutionContext newerContext(Kernel::Descriptor(p.program, p.symbol, 3),
                                        Kernel::ProfilingContext(TarselCommon::Profiler(), activity),
                                        Kernel::DebuggingContext(IntermediateLogger()), state,
                                        MemoryContext());
  OwnedExecutionContext fromNewer = toOwned(newerContext);
  OwnedKernelResolutionContext resolution =
      toOwned(Kernel::ResolutionContext(Kernel::Descriptor(p.program, p.symbol, 3)));
  (void)testing::internal::GetCapturedStderr();

  for (const OwnedExecutionContext *owned : {&fromRegister, &fromNewer}) {
    EXPECT_EQ(owned->descriptor().name(), "tarsel.blur");
    EXPECT_EQ(owned->profiling().activityId(), activity);
    EXPECT_EQ(owned->kernelState().get(), state.get());
  }
  EXPECT_EQ(resolution.descriptor().inputCount(), 2);
  EXPECT_TRUE(resolution.dependencies().empty());

  fromRegister.setKernelState(nullptr);
  EXPECT_EQ(fromRegister.kernelState(), nullptr);
  EXPECT_EQ(registerContext.kernelState().get(), state.get());
}

} // namespace
