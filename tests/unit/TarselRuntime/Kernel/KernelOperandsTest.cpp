// The newer interface's operand records and the kernels' entry checks.

#include "TarselRuntime/Kernel/KernelOperands.h"

#include "TarselRuntime/Support/KernelError.h"
#include "tests/support/ProgramFileBuilder.h"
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
using TarselRuntimeTests::programFromBuiltFile;

namespace {

using TarselRuntimeTests::arrayOperand;
using TarselRuntimeTests::floats;

Operand scalarOperand(int8_t value) {
  const std::byte byte{static_cast<unsigned char>(value)};
  return Operand(Scalar(ScalarType::int8, std::span<const std::byte>(&byte, 1)));
}

/// The detail message of the KernelError `body` throws for kernel
/// "tarsel.test"; "<no error>" when it throws none.
std::string kernelMessage(const std::function<void()> &body) {
  try {
    body();
  } catch (const KernelError &error) {
    EXPECT_EQ(error.kernelName(), "tarsel.test");
    const std::string *message = error.invalidParametersMessage();
    return message ? *message : "<not invalidParameters>";
  }
  return "<no error>";
}

TEST(KernelEntryChecks, CountMessages) {
  struct Case {
    bool outputs;
    int64_t expected, actual;
    const char *message;
  };
  const Case cases[] = {
      {false, 2, 3, "Expected 2 inputs, but got 3."},
      {false, 1, 0, "Expected 1 input, but got 0."},
      {false, 0, 1, "Expected 0 inputs, but got 1."},
      {true, 2, 1, "Expected 2 output, but got 1."},
      {true, 1, 2, "Expected 1 output, but got 2."},
      {false, 0, 0, "<no error>"},
      {true, 3, 3, "<no error>"},
  };
  for (const Case &c : cases) {
    auto check = c.outputs ? Kernel::validateOutputCount : Kernel::validateInputCount;
    EXPECT_EQ(kernelMessage([&] { check("tarsel.test", c.expected, c.actual); }), c.message)
        << c.expected << " " << c.actual;
  }
  try {
    Kernel::validateInputCount("tarsel.add", 2, 3);
    ADD_FAILURE();
  } catch (const KernelError &error) {
    EXPECT_STREQ(error.what(),
                 "Kernel tarsel.add invoked with invalid parameters. Expected 2 inputs, but got 3.");
  }
}

TEST(KernelEntryChecks, ValidateInputChecksArrayThenShapeThenType) {
  SharedNDArray array = floats({1, 2, 3, 4, 5, 6}, {2, 3});
  std::vector<Register> registers{scalarOperand(1), arrayOperand(array)};
  const std::vector<uint32_t> numbers{0, 1};
  Kernel::Inputs inputs(registers, numbers);
  const std::vector<int64_t> rightShape{2, 3}, wrongShape{1, 3};

  const std::string notAnArray = "Expected an NDArray input at index 0.";
  EXPECT_EQ(kernelMessage([&] {
              Kernel::validateInput("tarsel.test", 0, ScalarType::int32, wrongShape, inputs);
            }),
            notAnArray);
  EXPECT_EQ(kernelMessage([&] {
              Kernel::validateInput("tarsel.test", 2, std::nullopt, std::nullopt, inputs);
            }),
            "Expected an NDArray input at index 2.");
  EXPECT_EQ(kernelMessage([&] {
              Kernel::validateInput("tarsel.test", 1, ScalarType::int32, wrongShape, inputs);
            }),
            "Expected input at index 1 to have shape [1, 3], but it has shape [2, 3].");
  EXPECT_EQ(kernelMessage([&] {
              Kernel::validateInput("tarsel.test", 1, ScalarType::int32, rightShape, inputs);
            }),
            "Expected input at index 1 to have scalar type int32, but it has scalar type float32.");
  // A shape of another rank differs too.
  const std::vector<int64_t> flat{6};
  EXPECT_EQ(kernelMessage([&] {
              Kernel::validateInput("tarsel.test", 1, std::nullopt, flat, inputs);
            }),
            "Expected input at index 1 to have shape [6], but it has shape [2, 3].");

  NDArrayRawView view =
      Kernel::validateInput("tarsel.test", 1, ScalarType::float32, rightShape, inputs);
  EXPECT_EQ(view._view().startAddress(), array.rawView()._view().startAddress());
  EXPECT_NO_THROW(Kernel::validateInput("tarsel.test", 1, std::nullopt, std::nullopt, inputs));
}

TEST(KernelEntryChecks, RequireNDArrayInputAcceptsValuesAndArrayTypes) {
  SharedNDArray array = floats({1, 2, 3}, {3});
  std::vector<Register> registers{arrayOperand(array),
                                  Operand(OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {3}))),
                                  Operand(OperandType::image(ImageDescriptor(1, 1, 32)))};
  const std::vector<uint32_t> numbers{0, 1, 2};
  Kernel::InputTypes types(registers, numbers);
  const TensorShapeAndType expected{{3}, ScalarType::float32};
  EXPECT_EQ(Kernel::requireNDArrayInput("tarsel.test", 0, types), expected);
  EXPECT_EQ(Kernel::requireNDArrayInput("tarsel.test", 1, types), expected);
  EXPECT_EQ(kernelMessage([&] { Kernel::requireNDArrayInput("tarsel.test", 2, types); }),
            "Expected an NDArray input at index 2.");
  EXPECT_EQ(kernelMessage([&] { Kernel::requireNDArrayInput("tarsel.test", -1, types); }),
            "Expected an NDArray input at index -1.");
  Kernel::Inputs values(registers, numbers);
  EXPECT_EQ(Kernel::requireNDArrayInput("tarsel.test", 1, values), expected);
}

TEST(KernelInputs, ValuesScalarsAndViews) {
  SharedNDArray array = floats({1, 2}, {2});
  auto image = PixelBuffer::create(2, 1, 32);
  std::vector<Register> registers{arrayOperand(array), Operand(image), scalarOperand(-3),
                                  Register()};
  const std::vector<uint32_t> numbers{0, 1, 2, 3};
  Kernel::Inputs inputs(registers, numbers);

  InferenceValue::View first = inputs[0];
  EXPECT_EQ(first.kind(), InferenceValue::Kind::ndArray);
  EXPECT_EQ(first.ndArray()->_view().startAddress(), array.rawView()._view().startAddress());
  EXPECT_EQ(inputs[1].kind(), InferenceValue::Kind::image);
  EXPECT_EQ(inputs[1].image(), image);
  EXPECT_EQ(errorText([&] { (void)inputs[2]; }), "Input 2 holds a scalar, not an array or an image");
  EXPECT_EQ(errorText([&] { (void)inputs[3]; }),
            "Input 3 holds an empty register, not an array or an image");

  ASSERT_TRUE(inputs.scalar(2).has_value());
  EXPECT_EQ(inputs.scalar(2)->rawStorage, 0xFDu);
  EXPECT_EQ(inputs.scalar(0), std::nullopt);
  EXPECT_EQ(inputs.scalar(4), std::nullopt);
  EXPECT_EQ(inputs.scalar(-1), std::nullopt);

  EXPECT_TRUE(inputs.rawTensorViewIfPresent(0).has_value());
  EXPECT_FALSE(inputs.rawTensorViewIfPresent(1).has_value());
  EXPECT_EQ(errorText([&] { inputs.rawTensorView(1); }), "Operand 1 holds an image, not an NDArray");
  EXPECT_EQ(inputs.tensorReference(0).storage().box(), array.storage().box());
}

TEST(KernelInputs, ShapeAndTypeAgreeForValuesAndTypes) {
  SharedNDArray array = floats({1, 2, 3, 4}, {4, 1});
  std::vector<Register> registers{arrayOperand(array),
                                  Operand(OperandType::ndArray(NDArrayDescriptor(array.layout())))};
  const std::vector<uint32_t> numbers{0, 1};
  Kernel::Inputs inputs(registers, numbers);
  ASSERT_TRUE(inputs.tensorShapeAndType(0).has_value());
  EXPECT_EQ(inputs.tensorShapeAndType(0), inputs.tensorShapeAndType(1));
  EXPECT_EQ(inputs.tensorShapeAndType(0)->shape, (std::vector<int64_t>{4, 1}));
}

TEST(KernelInputTypes, DescriptorsOfTypesAndParameterValues) {
  const NDArrayDescriptor arrayType(ScalarType::int8, {-1, 2});
  const ImageDescriptor imageType(10, 20, 32);
  SharedNDArray parameter = floats({5}, {1});
  std::vector<Register> registers{
      Operand(OperandType::ndArray(arrayType)), Operand(OperandType::image(imageType)),
      Operand(OperandType::context({OperandType::scalar(ScalarType::int8)})),
      arrayOperand(parameter), Register()};
  const std::vector<uint32_t> numbers{0, 1, 2, 3, 4};
  Kernel::InputTypes types(registers, numbers);

  EXPECT_EQ(types.descriptor(0), InferenceValue::Descriptor(arrayType));
  EXPECT_EQ(types.descriptor(1), InferenceValue::Descriptor(imageType));
  testing::internal::CaptureStderr();
  EXPECT_EQ(types.descriptor(2), std::nullopt);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "QUIB [error]: Cannot convert operand of type context<[scalar<int8>]> to "
            "ValueDescriptor\n");
  EXPECT_EQ(types.descriptor(3), std::nullopt);
  EXPECT_EQ(types.descriptor(4), std::nullopt);

  EXPECT_EQ(types.ndArrayDescriptor(0), arrayType);
  EXPECT_EQ(types.ndArrayDescriptor(1), std::nullopt);
  EXPECT_EQ(types.imageDescriptor(1), imageType);
  EXPECT_EQ(types.imageDescriptor(0), std::nullopt);

  EXPECT_EQ(types.parameterValue(4), std::nullopt);
  ASSERT_TRUE(types.parameterValue(3).has_value());
  EXPECT_EQ(types.parameterValue(3)->ndArray()->_view().startAddress(),
            parameter.rawView()._view().startAddress());
  EXPECT_EQ(errorText([&] { types.parameterValue(0); }),
            "Input 0 holds a type, not an array or an image");
}

TEST(KernelInputs, MaskedTensorsAndTheirTypes) {
  const SharedMaskedTensor tensor(floats({1, 2}, {2}), SharedNDArray(NDArrayDescriptor(ScalarType::uint1, {2, 2})));
  const SharedMaskedTensorRequirements type(NDArrayDescriptor(ScalarType::float32, {2}),
                                            NDArrayDescriptor(ScalarType::uint1, {2, 2}));
  std::vector<Register> registers{Operand(tensor), Operand(OperandType::sharedMaskedTensor(type)),
                                  arrayOperand(floats({1}, {1})), Register()};
  const std::vector<uint32_t> numbers{0, 1, 2, 3};

  const Kernel::Inputs inputs(registers, numbers);
  const SharedMaskedTensor::RawView view = inputs.sharedMaskedTensorRawView(0);
  EXPECT_EQ(view._values._view().startAddress(), tensor.values.rawView()._view().startAddress());
  EXPECT_EQ(view._bitmask._view().startAddress(), tensor.bitmask.rawView()._view().startAddress());
  EXPECT_EQ(view._bitmask.scalarType(), ScalarType::uint1);
  EXPECT_EQ(errorText([&] { inputs.sharedMaskedTensorRawView(1); }),
            "Asked for SharedMaskedTensor operand but operand was a type");
  EXPECT_EQ(errorText([&] { inputs.sharedMaskedTensorRawView(2); }),
            "Asked for SharedMaskedTensor operand but operand was an ndArray");
  EXPECT_EQ(errorText([&] { inputs.sharedMaskedTensorRawView(3); }),
            "Asked for SharedMaskedTensor operand but operand was nil");
  EXPECT_EQ(errorText([&] { inputs.sharedMaskedTensorRawView(4); }),
            "Asked for SharedMaskedTensor operand but operand was nil");

  const Kernel::InputTypes types(registers, numbers);
  EXPECT_EQ(types.sharedMaskedTensorRequirements(1), type);
  for (int64_t position : {0, 2, 3})
    EXPECT_EQ(types.sharedMaskedTensorRequirements(position), std::nullopt) << position;
}

TEST(KernelOutputs, WritesReachTheRegisters) {
  SharedNDArray array = floats({0, 0}, {2});
  auto image = PixelBuffer::create(1, 1, 32);
  std::vector<Register> registers{arrayOperand(array), Operand(image)};
  const std::vector<uint32_t> numbers{0, 1};
  Kernel::Outputs outputs(registers, numbers);

  outputs.mutableRawTensorView(0).view<float>()._start()[1] = 4;
  EXPECT_EQ(array.view<float>()._start()[1], 4.0f);
  EXPECT_EQ(outputs.take(1).image(), image);
  outputs.take(0).ndArray()->view<float>()._start()[0] = 3;
  EXPECT_EQ(array.view<float>()._start()[0], 3.0f);
  EXPECT_EQ(errorText([&] { outputs.mutableRawTensorView(1); }),
            "Operand 1 holds an image, not an NDArray");

  std::weak_ptr<NDArraySharedStorageBox> oldBox = array.storage().box();
  array = floats({1}, {1});
  SharedNDArray replacement = floats({9}, {1});
  outputs.set(0, InferenceValue(replacement));
  EXPECT_TRUE(oldBox.expired());
  EXPECT_EQ(outputs.operands().sharedNDArray(0).storage().box(), replacement.storage().box());
}

std::shared_ptr<const Zulk::Program> kernelProgram(std::vector<OutputIntent> intents) {
  ProgramFileBuilder builder;
  const uint32_t f32 = builder.addScalarType(ScalarType::float32);
  const uint32_t array = builder.addNDArrayType({.elementType = f32, .shape = {-1}});
  builder.addSymbol({.kind = SymbolKind::kernel,
                     .name = "_MTtarsel.test",
                     .inputTypes = {array},
                     .resultTypes = std::vector<uint32_t>(intents.size(), array),
                     .outputIntents = intents});
  return std::make_shared<const Zulk::Program>(programFromBuiltFile(builder.build()));
}

TEST(KernelOutputTypes, SetDescriptorAndInoutTypes) {
  auto program = kernelProgram({OutputIntent::out, OutputIntent::inout, OutputIntent::inout});
  SharedNDArray value = floats({1, 2, 3, 4, 5, 6}, {3, 2});
  std::vector<Register> registers{Register(), arrayOperand(value), Register()};
  const std::vector<uint32_t> numbers{0, 1, 2};
  Kernel::OutputTypes outputs(registers, numbers, Kernel::Descriptor(program, 0, 0));

  // In-out output 0 is output 1, which holds an array value.
  std::optional<InferenceValue::Descriptor> fromValue = outputs.descriptorAtInout(0);
  ASSERT_TRUE(fromValue && fromValue->ndArray());
  EXPECT_EQ(fromValue->ndArray()->shape(), (std::vector<int64_t>{3, 2}));
  EXPECT_EQ(fromValue->ndArray()->scalarType(), ScalarType::float32);
  // In-out output 1 is output 2, still empty.
  EXPECT_EQ(outputs.descriptorAtInout(1), std::nullopt);
  EXPECT_EQ(outputs.descriptorAtInout(2), std::nullopt);

  const ImageDescriptor image(3, 3, 32);
  outputs.setDescriptor(2, image);
  EXPECT_EQ(outputs.descriptorAtInout(1), InferenceValue::Descriptor(image));
  const NDArrayDescriptor array(ScalarType::uint8, {7});
  outputs.setDescriptor(0, array);
  EXPECT_EQ(**registers[0]->getIf<Operand::Kind::type>(), OperandType::ndArray(array));
}

} // namespace
