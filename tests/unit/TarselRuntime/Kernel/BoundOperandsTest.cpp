// The register interface's operand lists: reading inputs and types,
// writing outputs and types, and the in-out outputs of type inference.

#include "TarselRuntime/Kernel/BoundOperands.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselNumerics::ScalarType;
using TarselRuntimeTests::errorText;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

using TarselRuntimeTests::arrayOperand;
using TarselRuntimeTests::floats;

TEST(BoundOperands, ListWithoutPositions) {
  std::vector<Register> registers(2);
  BoundOperands inputs(registers, {});
  EXPECT_EQ(inputs.count(), 0);
  EXPECT_TRUE(inputs.tensorIndices().empty());
  EXPECT_EQ(errorText([&] { inputs.rawTensorView(0); }),
            "Operand position 0 is out of range for a call with 0 operands");
}

TEST(BoundOperands, ViewsReadTheRegistersArrays) {
  SharedNDArray shared = floats({1, 2, 3, 4, 5, 6}, {2, 3});
  std::vector<float> caller{7, 8};
  const std::vector<int64_t> shape{2};
  NDArrayUnownedView unowned(reinterpret_cast<std::byte *>(caller.data()), 8, 0,
                             ScalarType::float32, shape);
  std::vector<Register> registers{Operand(UnsafeNDArrayReference{unowned}), arrayOperand(shared)};
  const std::vector<uint32_t> numbers{1, 0};
  BoundOperands inputs(registers, numbers);

  NDArrayView<float> first = inputs.tensorView<float>(0);
  EXPECT_EQ(std::vector<int64_t>(first.shape().begin(), first.shape().end()),
            (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(first._start()[5], 6.0f);
  NDArrayRawView second = inputs.rawTensorView(1);
  EXPECT_EQ(second._view().startAddress(), reinterpret_cast<std::byte *>(caller.data()));
  EXPECT_EQ(inputs.tensorIndices(), (std::vector<int64_t>{0, 1}));

  EXPECT_EQ(errorText([&] { inputs.tensorView<int32_t>(0); }),
            "Type Int32 does not match scalar type Float");
  // Views a kernel asks for by its name refuse with a KernelError naming it.
  EXPECT_EQ(TarselRuntimeTests::kernelRefusal("tarsel.relu",
                                              [&] { inputs.tensorView<int32_t>("tarsel.relu", 0); }),
            "Type Int32 does not match scalar type Float");
  EXPECT_EQ(inputs.tensorView<float>("tarsel.relu", 0)._start()[5], 6.0f);
}

TEST(BoundOperands, CustomObjectsOnlyFromCustomRegisters) {
  auto state = std::make_shared<int>(9);
  std::vector<Register> registers{Operand::custom(state),
                                  Operand(Scalar(ScalarType::int8, std::nullopt))};
  const std::vector<uint32_t> numbers{0, 1};
  BoundOperands inputs(registers, numbers);
  EXPECT_EQ(inputs.custom(0).get(), state.get());
  EXPECT_EQ(errorText([&] { inputs.custom(1); }), "Operand 1 holds a scalar, not a custom object");
}

TEST(MutableBoundOperands, MutableViewsWriteInPlace) {
  SharedNDArray array = floats({0, 0, 0}, {3});
  std::vector<Register> registers{arrayOperand(array)};
  const std::vector<uint32_t> numbers{0};
  MutableBoundOperands outputs(registers, numbers);
  outputs._mutableTensorView<float>(0)._start()[1] = 5;
  outputs._mutableRawTensorView(0).view<float>()._start()[2] = 6;
  // Every holder of the storage sees the writes.
  EXPECT_EQ(array.view<float>()._start()[1], 5.0f);
  EXPECT_EQ(array.view<float>()._start()[2], 6.0f);
  EXPECT_EQ(outputs.tensorReference(0).storage().box(), array.storage().box());
}

TEST(MutableBoundOperands, SetNDArrayReplacesAndReleasesTheOldArray) {
  SharedNDArray old = floats({1}, {1});
  std::weak_ptr<NDArraySharedStorageBox> oldBox = old.storage().box();
  std::vector<Register> registers{Register(), arrayOperand(old)};
  old = floats({2}, {1});
  const std::vector<uint32_t> numbers{0, 1};
  MutableBoundOperands outputs(registers, numbers);

  UniqueNDArray produced(NDArrayDescriptor(ScalarType::int16, {2, 2}));
  const std::byte *start = produced.mutableRawView()._start();
  outputs.setNDArray(std::move(produced), 1);
  EXPECT_TRUE(oldBox.expired());
  SharedNDArray stored = outputs.tensorReference(1);
  EXPECT_EQ(stored.rawView()._view().startAddress(), start);
  EXPECT_EQ(stored.scalarType(), ScalarType::int16);
  EXPECT_FALSE(registers[0].has_value());

  outputs.setValue(InferenceValue(PixelBuffer::create(2, 2, 32)), 0);
  ASSERT_TRUE(registers[0].has_value());
  EXPECT_EQ(registers[0]->kind(), Operand::Kind::image);
}

TEST(OperandTypes, ShapeAndTypeFromTypesAndValues) {
  SharedNDArray value = floats({1, 2, 3, 4, 5, 6}, {2, 3});
  NDArrayDescriptor type(ScalarType::float32, {2, 3});
  std::vector<Register> registers{arrayOperand(value), Operand(OperandType::ndArray(type)),
                                  Operand(OperandType::image(ImageDescriptor(4, 4, 32))),
                                  Register(), Operand::custom(std::make_shared<int>(0))};
  const std::vector<uint32_t> numbers{0, 1, 2, 3, 4};
  OperandTypes inputs(registers, numbers);

  const TensorShapeAndType expected{{2, 3}, ScalarType::float32};
  EXPECT_EQ(inputs.tensorShapeAndType(0), expected);
  EXPECT_EQ(inputs.tensorShapeAndType(1), expected);
  for (int64_t position : {2, 3, 4})
    EXPECT_EQ(inputs.tensorShapeAndType(position), std::nullopt) << position;

  EXPECT_EQ(inputs.tensorRequirements(1), type);
  EXPECT_EQ(inputs.tensorRequirements(0), std::nullopt);
  ASSERT_TRUE(inputs.rawTensorView(0).has_value());
  EXPECT_EQ(inputs.rawTensorView(0)->_view().startAddress(), value.rawView()._view().startAddress());
  EXPECT_FALSE(inputs.rawTensorView(1).has_value());
}

/// A program with one kernel symbol whose outputs have `intents`.
std::shared_ptr<const Zulk::Program> kernelProgram(std::vector<OutputIntent> intents) {
  ProgramFileBuilder builder;
  const uint32_t f32 = builder.addScalarType(ScalarType::float32);
  const uint32_t array = builder.addNDArrayType({.elementType = f32, .shape = {-1}});
  builder.addSymbol({.kind = SymbolKind::kernel,
                     .name = "_MTtarsel.update",
                     .inputTypes = {array},
                     .resultTypes = std::vector<uint32_t>(intents.size(), array),
                     .outputIntents = intents});
  return std::make_shared<const Zulk::Program>(programFromBuiltFile(builder.build()));
}

TEST(TypeInferenceResult, InoutOutputsAreCountedByIntent) {
  auto program = kernelProgram(
      {OutputIntent::out, OutputIntent::inout, OutputIntent::return_, OutputIntent::inout});
  SharedNDArray value = floats({1, 2}, {2});
  std::vector<Register> registers{Register(), arrayOperand(value), Register(),
                                  Operand(OperandType::ndArray(NDArrayDescriptor(ScalarType::int8, {5})))};
  const std::vector<uint32_t> numbers{0, 1, 2, 3};
  TypeInferenceResult outputs(registers, numbers, KernelDescriptor(program, 0, 0));

  EXPECT_EQ(outputs.tensorShapeAndTypeAtInout(0), (TensorShapeAndType{{2}, ScalarType::float32}));
  // The second in-out output is output 3.
  EXPECT_EQ(outputs.tensorShapeAndTypeAtInout(1), (TensorShapeAndType{{5}, ScalarType::int8}));
  EXPECT_EQ(outputs.tensorShapeAndTypeAtInout(2), std::nullopt);

  // A call with fewer output registers than the symbol has outputs.
  const std::vector<uint32_t> two{0, 1};
  TypeInferenceResult shortList(registers, two, KernelDescriptor(program, 0, 0));
  EXPECT_EQ(errorText([&] { shortList.tensorShapeAndTypeAtInout(1); }),
            "In-out output 1 is output 3, but the call has 2 outputs");
}

TEST(TypeInferenceResult, SettersStoreTypes) {
  auto program = kernelProgram({OutputIntent::return_, OutputIntent::return_});
  std::vector<Register> registers(2);
  const std::vector<uint32_t> numbers{1, 0};
  TypeInferenceResult outputs(registers, numbers, KernelDescriptor(program, 0, 0));
  const NDArrayDescriptor array(ScalarType::uint8, {3, 4});
  const ImageDescriptor image(8, 6, 32);
  outputs._setTensorRequirements(array, 0);
  outputs._setImageRequirements(image, 1);
  ASSERT_TRUE(registers[1] && registers[0]);
  EXPECT_EQ(**registers[1]->getIf<Operand::Kind::type>(), OperandType::ndArray(array));
  EXPECT_EQ(**registers[0]->getIf<Operand::Kind::type>(), OperandType::image(image));
  EXPECT_EQ(errorText([&] { outputs._setTensorRequirements(array, 2); }),
            "Operand position 2 is out of range for a call with 2 operands");
}

} // namespace
