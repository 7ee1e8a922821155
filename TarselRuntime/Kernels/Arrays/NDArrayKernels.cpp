#include "TarselRuntime/Kernels/Arrays/NDArrayKernels.h"

#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "TarselRuntime/Arrays/Scalar.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/KernelPhases.h"
#include "TarselRuntime/Support/ByteMove.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/SpanUtils.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TarselRuntime::Arrays {

namespace {

[[noreturn]] void fail(std::string_view kernelName, std::string message) {
  throw KernelError::invalidParameters(std::string(kernelName), std::move(message));
}

/// The declared array type of output 0, or null when the declared type is
/// of another kind.
const NDArrayDescriptor *declaredArray(const OperandType &declared) { return declared.ndArrayDescriptor(); }

/// The declared array type of output 0, which must be an array type
/// (`notAnArray` otherwise) without a dynamic extent (`unresolved`).
NDArrayDescriptor declaredResolvedArray(const Kernel::ExecutionContext &context, std::string_view kernelName,
                                        std::string notAnArray, std::string unresolved) {
  const OperandType declared = context.descriptor().declaredOutputType(0);
  const NDArrayDescriptor *descriptor = declaredArray(declared);
  if (!descriptor)
    fail(kernelName, std::move(notAnArray));
  if (descriptor->hasDynamicShape())
    fail(kernelName, std::move(unresolved));
  return *descriptor;
}

/// Stores an array into output 0.
void storeArray(const Kernel::Outputs &outputs, SharedNDArray array) {
  outputs.operands().store(0, Operand(UnsafeNDArrayReference{std::move(array)}));
}

constexpr std::array<KernelPhases, 6> phases{{
    {ndArrayAllocName, declaredArrayTypeInference, allocInferValue},
    {ndArrayAllocViewName, declaredArrayTypeInference, allocViewInferValue},
    {ndArrayAllocConstName, declaredArrayTypeInference, allocConstInferValue},
    {ndArrayCopyName, declaredArrayTypeInference, copyInferValue},
    {ndArrayLoadName, nullptr, loadInferValue},
    {ndArrayGetTypeName, nullptr, getTypeInferValue},
}};

/// Whether the alias of `minimumByteCount` bytes at `offset` fits into the
/// `available` bytes of the base: the offset is not negative and the end
/// of the alias, computed without overflow, lies inside.
bool aliasFits(int64_t offset, int64_t minimumByteCount, int64_t available) {
  if (offset < 0)
    return false;
  try {
    return checkedAdd(offset, minimumByteCount) <= available;
  } catch (const TarselError &) {
    return false;
  }
}

} // namespace

std::optional<Callable> resolveNDArrayKernel(const Kernel::ResolutionContext &context) {
  return resolveKernelPhases(context, phases);
}

void declaredArrayTypeInference(Kernel::InputTypes, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  const std::string name = outputs.descriptor().name();
  // NDArray.alloc refuses without a message.
  passDeclaredOutputType(name, outputs, OperandType::Kind::ndArray,
                         name == ndArrayAllocName ? std::string() : name + " has non-tensor output? ");
}

void allocInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context) {
  asKernelError(ndArrayAllocName, [&] {
    // An empty register counts as no input.
    const bool hasInput = inputs.count() > 0 && inputs.operands().operand(0);
    const OperandType declared = context.descriptor().declaredOutputType(0);
    const NDArrayDescriptor *declaredDescriptor = declaredArray(declared);
    if (!declaredDescriptor)
      fail(ndArrayAllocName, "Could not allocate NDArray when output is not NDArray");
    NDArrayDescriptor descriptor = *declaredDescriptor;
    if (hasInput) {
      const OperandType *type = typeOperand(inputs.operands(), 0);
      const NDArrayDescriptor *runtime = type ? type->ndArrayDescriptor() : nullptr;
      if (!runtime)
        fail(ndArrayAllocName, "Non tensor operand was passed to NDArray.alloc");
      // The run-time shape with everything else as declared.
      descriptor = NDArrayDescriptor(declaredDescriptor->scalarType(), runtime->shape(),
                                     declaredDescriptor->alignments(), declaredDescriptor->interleave(),
                                     declaredDescriptor->ordering());
    }
    if (descriptor.hasDynamicShape())
      fail(ndArrayAllocName, "Cannot create NDArray.Storage from unresolved NDArrayDescriptor");
    requireOutputSlot(ndArrayAllocName, outputs.count());
    storeArray(outputs, SharedNDArray(descriptor));
  });
}

void allocViewInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context) {
  asKernelError(ndArrayAllocViewName, [&] {
    if (inputs.count() < 2)
      Kernel::validateInputCount(ndArrayAllocViewName, 2, inputs.count());
    const SharedNDArray base = inputs.tensorReference(0);
    const std::optional<Scalar> offsetScalar = inputs.scalar(1);
    if (!offsetScalar)
      fail(ndArrayAllocViewName, "Expected scalar offset operand");
    // The raw storage read as a signed offset, whatever the scalar's type.
    const auto offset = std::bit_cast<int64_t>(offsetScalar->rawStorage);
    const NDArrayDescriptor descriptor =
        declaredResolvedArray(context, ndArrayAllocViewName, "NDArray.alloc_view has non-tensor output",
                              "Trying to alias at unresolved requirements");
    const int64_t available = base.storage().availableByteCount();
    if (!aliasFits(offset, descriptor.minimumByteCount(), available))
      fail(ndArrayAllocViewName, "Cannot view shared tensor of size " + std::to_string(available) + " at offset " +
                                     std::to_string(offset) + " as " + descriptor.description());
    requireOutputSlot(ndArrayAllocViewName, outputs.count());
    storeArray(outputs, SharedNDArray::aliasing(base, offset, descriptor));
  });
}

void allocConstInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context) {
  asKernelError(ndArrayAllocConstName, [&] {
    const Operand *input = inputs.count() > 0 ? inputs.operands().operand(0) : nullptr;
    const SharedBytes *segment = input ? input->getIf<Operand::Kind::dataSegment>() : nullptr;
    if (!segment)
      fail(ndArrayAllocConstName, "NDArray.alloc_const expects a data segment operand");
    const NDArrayDescriptor descriptor =
        declaredResolvedArray(context, ndArrayAllocConstName, "NDArray.alloc_const has non-tensor output",
                              "NDArray.alloc_const output tensor must have statically known shape.");
    // The constant must lie inside its data segment: bytes past the
    // segment's end belong to other data of the program.
    const int64_t byteCount = descriptor.minimumByteCount();
    if (byteCount > segment->count())
      fail(ndArrayAllocConstName, "NDArray.alloc_const needs " + std::to_string(byteCount) +
                                      " bytes of constant data, but the data segment holds " +
                                      std::to_string(segment->count()) + ".");
    requireOutputSlot(ndArrayAllocConstName, outputs.count());
    storeArray(outputs, SharedNDArray(NDArraySharedStorage::readOnly(segment->slice(0, byteCount)),
                                      NDArrayLayout(descriptor)));
  });
}

void copyInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(ndArrayCopyName, [&] {
    const NDArrayRawView source = inputs.rawTensorView(0);
    const NDArrayMutableRawView destination = outputs.mutableRawTensorView(0);
    // Every byte from the first element's to the last element's, gaps
    // included (for an interleaved view, the whole of its last group).
    const std::span<const std::byte> input = source.bytes();
    const auto byteCount = static_cast<int64_t>(input.size());
    if (byteCount == 0)
      return;
    // The output's bytes from its first byte on (below it, for negative
    // strides, is nothing the copy may write).
    std::byte *start = destination._start();
    const int64_t capacity = start ? destination._view().byteRange().end : 0;
    if (byteCount > capacity)
      fail(ndArrayCopyName, SpanUtilsMessages::bytesDoNotFit);
    moveBytes(start, input.data(), byteCount);
  });
}

void loadInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(ndArrayLoadName, [&] {
    const NDArrayRawView view = inputs.rawTensorView(0);
    if (view.rank() != 0)
      fail(ndArrayLoadName, "NDArray.load expects a rank-0 tensor");
    const ScalarType type = view.scalarType();
    // The one byte that holds a sub-byte element, else the element's bytes.
    const auto size = static_cast<std::size_t>(TarselNumerics::byteCount(type));
    if (size > Scalar::maxByteCount)
      throw KernelError::unsupportedType(ndArrayLoadName, type);
    const std::byte *start = view._view().startAddress();
    if (!start)
      fail(ndArrayLoadName, "NDArray.load expects a tensor with storage");
    const Scalar scalar(type, std::span<const std::byte>(start, size));
    requireOutputSlot(ndArrayLoadName, outputs.count());
    outputs.operands().store(0, Operand(scalar));
  });
}

void getTypeInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context) {
  asKernelError(ndArrayGetTypeName, [&] {
    const OperandType declared = context.descriptor().declaredOutputType(0);
    const OperandType *payload = metaPayload(declared, OperandType::Kind::ndArray);
    if (!payload)
      fail(ndArrayGetTypeName, "NDArray.get_type has non-tensor output? " + describeOperandType(declared));
    const NDArrayDescriptor &declaredDescriptor = *payload->ndArrayDescriptor();
    const NDArrayRawView view = inputs.rawTensorView(0);
    const NDArrayDescriptor runtime(declaredDescriptor.scalarType(),
                                    std::vector<int64_t>(view.shape().begin(), view.shape().end()),
                                    declaredDescriptor.alignments(), declaredDescriptor.interleave(),
                                    declaredDescriptor.ordering());
    requireOutputSlot(ndArrayGetTypeName, outputs.count());
    outputs.operands().store(0, Operand(OperandType::ndArray(runtime)));
  });
}

} // namespace TarselRuntime::Arrays
