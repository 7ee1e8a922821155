#include "TarselRuntime/Kernels/Pad/PadKernel.h"

#include "TarselRuntime/Kernel/IntegerAttribute.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/Shape/ShapeParameters.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <array>
#include <string>

namespace TarselRuntime::Pad {

namespace {

[[noreturn]] void fail(std::string message) {
  throw KernelError::invalidParameters(padKernelName, std::move(message));
}

constexpr std::array<OpNameEntry, 1> entries{{{padKernelName, padTypeInference, padValueInference}}};

std::string typeName(ScalarType type) { return std::string(TarselNumerics::name(type)); }

std::string shapeText(std::span<const int64_t> shape) {
  std::string text = "[";
  for (std::size_t d = 0; d < shape.size(); ++d)
    text += (d ? ", " : "") + std::to_string(shape[d]);
  return text + "]";
}

/// The constant of constant mode: input 2's first element, which must have
/// input 0's scalar type (another type's bits would read as a different
/// value). None for a complex input, which has no constant: the caller
/// refuses it when a position needs one.
std::optional<Scalar> readConstant(const Kernel::Inputs &inputs, ScalarType inputType) {
  if (TarselNumerics::isComplex(inputType))
    return std::nullopt;
  const NDArrayRawView constant = inputs.rawTensorView(2);
  if (constant.scalarType() != inputType)
    fail("Expected the padding constant to have scalar type " + typeName(inputType) + ", but it has " +
         typeName(constant.scalarType()) + ".");
  const std::byte *start = constant._view().startAddress();
  if (constant.scalarCount() < 1 || !start)
    fail("Expected the padding constant to hold an element.");
  return Scalar(inputType, std::span<const std::byte>(start, std::size_t(TarselNumerics::byteCount(inputType))));
}

/// Refuses a call whose mapping would read outside the input.
void checkPadMapping(std::span<const int64_t> inShape, PaddingMode mode, std::span<const int64_t> pads) {
  if (mode == PaddingMode::constant)
    return;
  const std::string modeName(paddingModeName(mode));
  for (std::size_t d = 0; d < inShape.size(); ++d) {
    const int64_t n = inShape[d], before = pads[2 * d], after = pads[2 * d + 1];
    if (n == 0)
      fail("Cannot pad dimension " + std::to_string(d) + " of extent 0 in " + modeName + " mode.");
    // One mirror covers n - 1 positions (reflect) or n (symmetric).
    if (mode != PaddingMode::reflect && mode != PaddingMode::symmetric)
      continue;
    const int64_t limit = mode == PaddingMode::reflect ? n - 1 : n;
    if (before > limit || after > limit)
      fail("Padding of dimension " + std::to_string(d) + " in " + modeName + " mode must be at most " +
           std::to_string(limit) + " on each side, but got " + std::to_string(before) + " and " +
           std::to_string(after) + ".");
  }
}

} // namespace

std::optional<Callable> resolvePadKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, entries);
}

void checkPaddingAmounts(const NDArrayRawView &amounts, int64_t rank) {
  if (amounts.rank() != 1 || amounts.shape()[0] != 2 * rank)
    fail("Expected padding to be a 1D tensor of size 2 * input.rank");
  if (!Shape::isShapeEntryType(amounts.scalarType()))
    fail("Expected padding to be (u)int16 or (u)int32 type");
}

std::vector<int64_t> readPaddingAmounts(const NDArrayRawView &amounts) {
  if (!Shape::isShapeEntryType(amounts.scalarType()))
    fail("Unsupported scalar type for padding spec: " + typeName(amounts.scalarType()));
  return asKernelError(padKernelName, [&] { return Shape::readIntegerEntries(amounts, amounts.scalarCount()); });
}

PaddingMode readPaddingMode(const AttributeProvider &attributes) {
  const std::optional<Attribute> attribute = attributes.attribute("padding_mode");
  if (!attribute || attribute->kind() != QUIB_FB::QUIB_FB_Attribute::QUIB_FB_EnumAttr)
    fail("Expected pad mode to be specified as attr");
  const int64_t value = zulkIntegerAttrValue(*attribute).value_or(0);
  if (value < 0 || value > 4)
    fail("Unknown padding mode " + std::to_string(value));
  return PaddingMode(value);
}

std::vector<int64_t> paddedShape(std::span<const int64_t> shape, std::span<const int64_t> pads) {
  std::vector<int64_t> padded(shape.size());
  for (std::size_t d = 0; d < shape.size(); ++d)
    padded[d] = shape[d] < 0 ? -1 : shape[d] + pads[2 * d] + pads[2 * d + 1];
  return padded;
}

NDArrayDescriptor padOutputDescriptor(std::span<const int64_t> shape, ScalarType scalarType,
                                      std::span<const int64_t> pads) {
  std::vector<int64_t> padded = paddedShape(shape, pads);
  for (std::size_t d = 0; d < padded.size(); ++d)
    if (shape[d] >= 0 && padded[d] < 0)
      fail("Padding gives dimension " + std::to_string(d) + " the negative extent " + std::to_string(padded[d]) + ".");
  return denseArrayDescriptor(scalarType, std::move(padded));
}

void padTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  asKernelError(padKernelName, [&] {
    const std::optional<TensorShapeAndType> input = inputs.tensorShapeAndType(0);
    if (!input)
      fail("Expected tensor input at index 0.");
    const std::optional<NDArrayRawView> amounts = inputs.operands().rawTensorViewIfPresent(1);
    if (!amounts)
      fail("Expected padding to be available during type inference (param intent).");
    checkPaddingAmounts(*amounts, std::ssize(input->shape));
    const std::vector<int64_t> pads = readPaddingAmounts(*amounts);
    const NDArrayDescriptor descriptor = padOutputDescriptor(input->shape, input->scalarType, pads);
    requireOutputSlot(padKernelName, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(descriptor));
  });
}

void padValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context) {
  asKernelError(padKernelName, [&] {
    const NDArrayRawView input = inputs.rawTensorView(0);
    const NDArrayRawView amounts = inputs.rawTensorView(1);
    checkPaddingAmounts(amounts, input.rank());
    const std::vector<int64_t> pads = readPaddingAmounts(amounts);
    const PaddingMode mode = readPaddingMode(context.descriptor().attributes());
    std::optional<Scalar> constant;
    if (mode == PaddingMode::constant)
      constant = readConstant(inputs, input.scalarType());
    requireOutputSlot(padKernelName, outputs.count());
    padDispatch(input, outputs.mutableRawTensorView(0), mode, constant, pads);
  });
}

void padDispatch(const NDArrayRawView &input, const NDArrayMutableRawView &output, PaddingMode mode,
                 std::optional<Scalar> constant, std::span<const int64_t> pads) {
  const ScalarType type = input.scalarType();
  const PadLoop loop = padLoop(type);
  if (!loop)
    fail("Unhandled scalar type in PadKernel");
  if (std::ssize(pads) != 2 * input.rank())
    fail("Expected padding to be a 1D tensor of size 2 * input.rank");
  if (output.scalarType() != type)
    fail("Expected the output to have scalar type " + typeName(type) + ", but it has " +
         typeName(output.scalarType()) + ".");
  const std::vector<int64_t> expected = paddedShape(input.shape(), pads);
  if (!std::ranges::equal(expected, output.shape()))
    fail("Expected the output to have shape " + shapeText(expected) + ", but it has shape " +
         shapeText(output.shape()) + ".");
  if (!output._view().hasTrivialInterleave())
    fail("Raw view must have trivial interleave to be converted to typed view");
  if (output.scalarCount() == 0)
    return;
  if (mode == PaddingMode::constant && !constant) {
    // Only a padding that adds no position can do without the constant.
    if (std::ranges::any_of(pads, [](int64_t amount) { return amount > 0; }))
      fail("Scalar.value called with an unhandled type");
    mode = PaddingMode::replicate;
  }
  checkPadMapping(input.shape(), mode, pads);
  loop(PadCall{input, output, mode, constant, pads});
}

} // namespace TarselRuntime::Pad
