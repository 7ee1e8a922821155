// tarsel.image_to_tensor and tarsel.tensor_to_image (declared in
// ImageKernels.h).

#include "TarselRuntime/Kernels/Arrays/ImageKernels.h"

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/Arrays/ImagePixelCopies.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Support/KernelError.h"

#include <cstdint>
#include <string>

namespace TarselRuntime::Arrays {

namespace {

[[noreturn]] void fail(std::string_view kernelName, std::string message) {
  throw KernelError::invalidParameters(std::string(kernelName), std::move(message));
}

} // namespace

void imageToTensorTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                const Kernel::ExecutionContext &) {
  asKernelError(imageToTensorName, [&] {
    Kernel::validateInputCount(imageToTensorName, 1, inputs.count());
    const std::optional<ImageDescriptor> image = inputs.imageDescriptor(0);
    if (!image)
      fail(imageToTensorName, "Expected image input");
    const std::optional<int64_t> channels = pixelBufferBytesPerPixel(image->pixelFormatType());
    if (!channels)
      fail(imageToTensorName, "Unknown imageType fourCC");
    requireOutputSlot(imageToTensorName, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(
                                 denseArrayDescriptor(ScalarType::uint8, {image->height(), image->width(), *channels})));
  });
}

void imageToTensorInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(imageToTensorName, [&] {
    Kernel::validateInputCount(imageToTensorName, 1, inputs.count());
    Kernel::validateOutputCount(imageToTensorName, 1, outputs.count());
    const PixelBuffer *image = imageOperand(inputs.operands(), 0);
    if (!image)
      fail(imageToTensorName, "Expected image input");
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    // The output must hold unsigned bytes (uint8, bool, uint1 … uint7)
    // without interleave: the checks of a typed uint8 view.
    (void)output.view<uint8_t>(imageToTensorName);
    copyImageToArray(imageToTensorName, *image, output);
  });
}

void tensorToImageTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                const Kernel::ExecutionContext &) {
  asKernelError(tensorToImageName, [&] {
    Kernel::validateInputCount(tensorToImageName, 1, inputs.count());
    const std::optional<TensorShapeAndType> input = inputs.tensorShapeAndType(0);
    if (!input)
      fail(tensorToImageName, "Expected tensor input");
    // Refused under the name "ImageType": rank 3, and 3 or 4 channels.
    const ImageDescriptor image = ImageDescriptor::fromImageShape(input->shape);
    requireOutputSlot(tensorToImageName, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(image));
  });
}

void tensorToImageInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(tensorToImageName, [&] {
    Kernel::validateInputCount(tensorToImageName, 1, inputs.count());
    Kernel::validateOutputCount(tensorToImageName, 1, outputs.count());
    const NDArrayRawView input = inputs.rawTensorView(0);
    const PixelBuffer *image = imageOperand(outputs.operands(), 0);
    if (!image)
      fail(tensorToImageName, "Expected image output");
    if (input.scalarType() != ScalarType::uint8)
      fail(tensorToImageName, "Unsupported scalar type: " + std::string(TarselNumerics::name(input.scalarType())));
    (void)input.view<uint8_t>(tensorToImageName);
    copyArrayToImage(tensorToImageName, input, *image);
  });
}

} // namespace TarselRuntime::Arrays
