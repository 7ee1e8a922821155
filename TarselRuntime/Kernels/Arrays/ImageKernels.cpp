#include "TarselRuntime/Kernels/Arrays/ImageKernels.h"

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/KernelPhases.h"
#include "TarselRuntime/Support/ByteMove.h"
#include "TarselRuntime/Support/KernelError.h"

#include <array>
#include <memory>
#include <string>

namespace TarselRuntime::Arrays {

namespace {

[[noreturn]] void fail(std::string_view kernelName, std::string message) {
  throw KernelError::invalidParameters(std::string(kernelName), std::move(message));
}

constexpr std::array<KernelPhases, 1> copyPhases{{{imageCopyName, imageCopyTypeInference, imageCopyInferValue}}};
constexpr std::array<KernelPhases, 1> toTensorPhases{
    {{imageToTensorName, imageToTensorTypeInference, imageToTensorInferValue}}};
constexpr std::array<KernelPhases, 2> outputPhases{{
    {tensorToImageName, tensorToImageTypeInference, tensorToImageInferValue},
    {imageAllocName, imageAllocTypeInference, imageAllocInferValue},
}};

/// Moves every storage byte of `source` to the start of `destination`'s
/// storage (the two may be the same buffer). Bytes past the source's count
/// keep their values; sizes, formats and rows are not compared.
void copyPixelBufferBytes(const PixelBuffer &source, const PixelBuffer &destination) {
  if (!source.storageStart())
    fail(imageCopyName, "Pixel buffer has nil base address");
  if (destination.storage().size() < source.storage().size())
    fail(imageCopyName, "Destination buffer too small for image copy");
  if (!destination.storageStart())
    fail(imageCopyName, "Pixel buffer has nil base address");
  moveBytes(destination.storageStart(), source.storageStart(), static_cast<int64_t>(source.storage().size()));
}

} // namespace

std::optional<Callable> resolveImageCopyKernel(const Kernel::ResolutionContext &context) {
  return resolveKernelPhases(context, copyPhases);
}

std::optional<Callable> resolveImageToTensorKernel(const Kernel::ResolutionContext &context) {
  return resolveKernelPhases(context, toTensorPhases);
}

std::optional<Callable> resolveImageOutputKernel(const Kernel::ResolutionContext &context) {
  return resolveKernelPhases(context, outputPhases);
}

void imageCopyTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  asKernelError(imageCopyName, [&] {
    Kernel::validateInputCount(imageCopyName, 1, inputs.count());
    const std::optional<ImageDescriptor> image = inputs.imageDescriptor(0);
    if (!image)
      fail(imageCopyName, "Expected image input");
    requireOutputSlot(imageCopyName, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(*image));
  });
}

void imageCopyInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(imageCopyName, [&] {
    Kernel::validateInputCount(imageCopyName, 1, inputs.count());
    Kernel::validateOutputCount(imageCopyName, 1, outputs.count());
    const PixelBuffer *source = imageOperand(inputs.operands(), 0);
    if (!source)
      fail(imageCopyName, "Expected image input");
    const PixelBuffer *destination = imageOperand(outputs.operands(), 0);
    if (!destination)
      fail(imageCopyName, "Expected image output");
    copyPixelBufferBytes(*source, *destination);
  });
}

void imageAllocTypeInference(Kernel::InputTypes, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  passDeclaredOutputType(imageAllocName, outputs, OperandType::Kind::image,
                         "ImageAlloc requires image output type but was ");
}

void imageAllocInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context) {
  asKernelError(imageAllocName, [&] {
    std::optional<ImageDescriptor> image;
    // An empty register counts as no input.
    if (inputs.count() > 0 && inputs.operands().operand(0)) {
      const OperandType *type = typeOperand(inputs.operands(), 0);
      if (!type || !type->imageDescriptor())
        fail(imageAllocName, "Non image type operand was passed to Image.alloc");
      image = *type->imageDescriptor();
    } else {
      const OperandType declared = context.descriptor().declaredOutputType(0);
      if (!declared.imageDescriptor())
        fail(imageAllocName, "Could not allocate Image when output is not Image type");
      image = *declared.imageDescriptor();
    }
    requireOutputSlot(imageAllocName, outputs.count());
    // Backing and row alignments play no part: the rows are packed.
    std::shared_ptr<PixelBuffer> buffer = PixelBuffer::create(*image);
    outputs.operands().store(0, Operand(std::move(buffer)));
  });
}

} // namespace TarselRuntime::Arrays
