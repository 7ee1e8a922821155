// SparseWithBitmask.alloc and SparseWithBitmask.get_type, and the family's
// resolvers (declared in SparseWithBitmaskKernels.h).

#include "TarselRuntime/Kernels/Sparse/SparseWithBitmaskKernels.h"

#include "TarselRuntime/Arrays/SharedMaskedTensor.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/KernelPhases.h"
#include "TarselRuntime/Support/KernelError.h"

#include <array>
#include <string>

namespace TarselRuntime::Sparse {

namespace {

[[noreturn]] void fail(std::string_view kernelName, std::string message) {
  throw KernelError::invalidParameters(std::string(kernelName), std::move(message));
}

constexpr std::array<KernelPhases, 2> typePhases{{
    {sparseAllocName, sparseAllocTypeInference, sparseAllocInferValue},
    {sparseGetTypeName, nullptr, sparseGetTypeInferValue},
}};
constexpr std::array<KernelPhases, 1> densePhases{
    {{sparseToDenseName, sparseToDenseTypeInference, sparseToDenseInferValue}}};

} // namespace

std::optional<Callable> resolveSparseWithBitmaskKernel(const Kernel::ResolutionContext &context) {
  return resolveKernelPhases(context, typePhases);
}

std::optional<Callable> resolveSparseWithBitmaskToDenseKernel(const Kernel::ResolutionContext &context) {
  return resolveKernelPhases(context, densePhases);
}

void sparseAllocTypeInference(Kernel::InputTypes, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  passDeclaredOutputType(sparseAllocName, outputs, OperandType::Kind::sharedMaskedTensor,
                         "SharedMaskedTensor.get_type has non-tensor output ");
}

void sparseAllocInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context) {
  asKernelError(sparseAllocName, [&] {
    // An empty register counts as no input.
    const bool hasInput = inputs.count() > 0 && inputs.operands().operand(0);
    const OperandType declared = context.descriptor().declaredOutputType(0);
    const SharedMaskedTensorRequirements *requirements = declared.sharedMaskedTensorRequirements();
    if (!requirements)
      fail(sparseAllocName, "Could not allocate SparseWithBitmask when output is not SparseWithBitmask");
    if (hasInput) {
      const OperandType *type = typeOperand(inputs.operands(), 0);
      if (!type || !type->sharedMaskedTensorRequirements())
        fail(sparseAllocName, "Non SparseWithBitmask operand was passed to SparseWithBitmask.alloc");
    }
    requireOutputSlot(sparseAllocName, outputs.count());
    // Both arrays in fresh storage, dense, after the tensor's own checks.
    outputs.operands().store(0, Operand(SharedMaskedTensor(*requirements)));
  });
}

void sparseGetTypeInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context) {
  asKernelError(sparseGetTypeName, [&] {
    const OperandType declared = context.descriptor().declaredOutputType(0);
    if (!metaPayload(declared, OperandType::Kind::sharedMaskedTensor))
      fail(sparseGetTypeName,
           "SparseWithBitmask.get_type has non-sparse-with-bitmask output? " + describeOperandType(declared));
    const SharedMaskedTensor::RawView tensor = inputs.sharedMaskedTensorRawView(0);
    SharedMaskedTensorRequirements type(tensor._values._view().descriptor(), tensor._bitmask._view().descriptor());
    requireOutputSlot(sparseGetTypeName, outputs.count());
    outputs.operands().store(0, Operand(OperandType::sharedMaskedTensor(std::move(type))));
  });
}

} // namespace TarselRuntime::Sparse
