#include "QUIB/Backport/BackportAdapters.h"

#include "QUIB/Backport/BackportError.h"
#include "QUIB/Backport/BackportExecutionContext.h"

namespace TarselRuntime {

namespace {
/// The owned context of an engine call. The runtime context exists only
/// while it is converted; the owned one keeps the kernel state alive.
OwnedExecutionContext ownedContextOf(const QUIB::ExecutionContext &context) {
  return toOwned(backportExecutionContext(context));
}
} // namespace

void backportCallOwnedInferValue(const OwnedInferValueKernel &kernel, const BoundOperands &inputs,
                                 const MutableBoundOperands &outputs, const QUIB::ExecutionContext &context) {
  const OwnedInputs ownedInputs = inputs.toOwned();
  OwnedOutputs ownedOutputs = outputs.toOwned();
  const OwnedExecutionContext ownedContext = ownedContextOf(context);
  kernel(ownedInputs, ownedOutputs, ownedContext);
  // Moved so that arrays the kernel holds nowhere else are stored without a
  // copy.
  outputs.updateFromOwned(std::move(ownedOutputs));
}

void backportCallOwnedInferType(const OwnedInferTypeKernel &kernel, const OperandTypes &inputTypes,
                                OwnedOutputTypes &outputTypes, const QUIB::ExecutionContext &context) {
  const OwnedInputTypes ownedInputs = inputTypes.toOwned();
  const OwnedExecutionContext ownedContext = ownedContextOf(context);
  kernel(ownedInputs, outputTypes, ownedContext);
}

NDArrayDescriptor backportNDArrayDescriptor(QUIB::ScalarType backportScalarType, std::vector<int64_t> shape,
                                            std::vector<int64_t> alignments, std::vector<int64_t> interleave,
                                            std::vector<int64_t> ordering) {
  // A byte outside the table has no identifier; its raw value, which no
  // case uses, is reported instead.
  const uint32_t serializedId = QUIB::isScalarTypeCase(backportScalarType)
                                    ? QUIB::serializedId(backportScalarType)
                                    : static_cast<uint32_t>(backportScalarType);
  const std::optional<ScalarType> scalarType = TarselNumerics::scalarTypeFromSerializedId(serializedId);
  if (!scalarType || !QUIB::isScalarTypeCase(backportScalarType))
    throw BackportError::scalarTypeConversionFailed(serializedId);
  return NDArrayDescriptor(*scalarType, std::move(shape), std::move(alignments), std::move(interleave),
                           std::move(ordering), NDArrayDescriptor::StorageKind::bytes);
}

} // namespace TarselRuntime
