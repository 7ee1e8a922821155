#pragma once
// The image built-ins and the conversions between images and arrays. Images
// live in host memory as pixel buffers (the `heap` backing); no kernel here
// looks at an image's backing.
//
//   "Image.alloc"             a fresh zeroed pixel buffer for output 0, of the
//                             image type given as input 0 or else of the
//                             declared output type
//   "Image.copy"              input 0's storage bytes moved to the start of
//                             output 0's (which must hold at least as many)
//   "tarsel.image_to_tensor"  an image into a uint8 array [height, width, C]
//   "tarsel.tensor_to_image"  a uint8 array [height, width, C] into an image;
//                             type inference gives 3 channels 24RGB and 4
//                             channels 32ARGB
//
// Every failure is a KernelError (invalidParameters) of the kernel's name,
// except the image-type inference of tensor_to_image, which fails under
// "ImageType"; output 0 is left as it was.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <optional>

namespace TarselRuntime::Arrays {

inline constexpr const char *imageAllocName = "Image.alloc";
inline constexpr const char *imageCopyName = "Image.copy";
inline constexpr const char *imageToTensorName = "tarsel.image_to_tensor";
inline constexpr const char *tensorToImageName = "tarsel.tensor_to_image";

/// The resolvers of the built-in kernel table (names matched exactly; the
/// type-inference phase for a type-inference symbol, the value phase for
/// every other kind): Image.copy; tarsel.image_to_tensor; and
/// tarsel.tensor_to_image with Image.alloc.
std::optional<Callable> resolveImageCopyKernel(const Kernel::ResolutionContext &context);
std::optional<Callable> resolveImageToTensorKernel(const Kernel::ResolutionContext &context);
std::optional<Callable> resolveImageOutputKernel(const Kernel::ResolutionContext &context);

/// Image.copy. Type inference: exactly one input, an image type ("Expected
/// image input"), which becomes output 0's type. Value: one input and one
/// output, both images ("Expected image input", "Expected image output");
/// refuses "Pixel buffer has nil base address" and "Destination buffer too
/// small for image copy".
void imageCopyTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                            const Kernel::ExecutionContext &context);
void imageCopyInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// Image.alloc. Type inference: the declared output type must be an image
/// type ("ImageAlloc requires image output type but was <type>") and passes
/// through. Value: the type operand's image ("Non image type operand was
/// passed to Image.alloc") or the declared one ("Could not allocate Image
/// when output is not Image type"); "Unsupported pixel format: <code>" for
/// a format without pixel buffers.
void imageAllocTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                             const Kernel::ExecutionContext &context);
void imageAllocInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// tarsel.image_to_tensor. Type inference: one image-type input ("Expected
/// image input"; "Unknown imageType fourCC" for a format without a channel
/// count) gives uint8 [height, width, C]. Value: one image input, one
/// output of unsigned bytes without interleave, filled by copyImageToArray.
void imageToTensorTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                const Kernel::ExecutionContext &context);
void imageToTensorInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// tarsel.tensor_to_image. Type inference: one array or array-type input
/// ("Expected tensor input") whose shape gives the image type. Value: one
/// uint8 array input ("Unsupported scalar type: <type>"), one image output
/// ("Expected image output"), filled by copyArrayToImage.
void tensorToImageTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                const Kernel::ExecutionContext &context);
void tensorToImageInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

} // namespace TarselRuntime::Arrays
